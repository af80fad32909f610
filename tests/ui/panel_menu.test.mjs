// The menu tab's rules without a browser: which items the search keeps and how they group, the
// picture check, which pictures the window may draw, the editor's suggestions and draft, and
// when a list entry is still the item an action was aimed at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { menuGroups } from '../../ui/src/panel/features/menu/view.js';
import {
  pictureRefusal,
  drawablePicture,
  categorySuggestions,
  subcategorySuggestions,
} from '../../ui/src/panel/features/menu/dialogs.js';
import {
  menuDraftOf, emptyMenuDraft, sameItem, indexOfItem, mergedTexts, textsOf,
} from '../../ui/src/panel/features/menu/drafts.js';
import { accMoney } from '../../ui/src/panel/features/accounting/shared.js';

const TOO_BIG = 'حجم تصویر باید حداکثر ۵ مگابایت باشد.';
const WRONG_TYPE = 'فرمت تصویر باید JPEG، PNG، WebP یا GIF باشد.';
const OTHER = 'بدون دسته\u200cبندی';
const MiB = 1024 * 1024;

const MENU = [
  { id: 1, name: 'Latte', category: ' نوشیدنی ', subcategory: 'گرم' },
  { id: 2, name: 'کیک', category: 'دسر', subcategory: '' },
  { id: 3, name: 'آب', category: '', subcategory: 'Cold' },
  { id: 4, name: 'چای', category: 'نوشیدنی', subcategory: 'گرم' },
  null,
  { id: 5, name: 'موکا', category: 'نوشیدنی', subcategory: 'سرد' },
];

test('search and groups: name, category or subcategory, any case; positions kept', () => {
  const cases = [
    ['', [['نوشیدنی', [0, 3, 5]], ['دسر', [1]], [OTHER, [2]]]],
    ['  ', [['نوشیدنی', [0, 3, 5]], ['دسر', [1]], [OTHER, [2]]]],
    ['latte', [['نوشیدنی', [0]]]],
    [' LAT ', [['نوشیدنی', [0]]]],
    ['cold', [[OTHER, [2]]]],
    ['گرم', [['نوشیدنی', [0, 3]]]],
    ['دسر', [['دسر', [1]]]],
    ['پیتزا', []],
  ];
  for (const [search, expected] of cases) {
    const groups = menuGroups(MENU, search, OTHER)
      .map((group) => [group.title, group.entries.map((entry) => entry.index)]);
    assert.deepEqual(groups, expected, JSON.stringify(search));
  }
  assert.deepEqual(menuGroups(null, '', OTHER), []);
});

test('search by digits: Persian and Arabic-Indic digits match ASCII ones and each other', () => {
  const menu = [{ id: 1, name: 'Cup 99', category: 'ظرف' }, { id: 2, name: 'چای ۲', category: '' }];
  const cases = [['۹۹', [0]], ['٩٩', [0]], ['99', [0]], ['2', [1]], ['٢', [1]], ['۳', []]];
  for (const [search, indexes] of cases) {
    const found = menuGroups(menu, search, OTHER).flatMap((g) => g.entries.map((e) => e.index));
    assert.deepEqual(found, indexes, search);
  }
});

test('the picture check: at most 5 MiB, one of the four media types', () => {
  const cases = [
    [{ size: 5 * MiB, type: 'image/jpeg' }, null],
    [{ size: 0, type: 'image/png' }, null],
    [{ size: 10, type: 'image/webp' }, null],
    [{ size: 10, type: 'image/gif' }, null],
    [{ size: 5 * MiB + 1, type: 'image/jpeg' }, TOO_BIG],
    [{ size: 5 * MiB + 1, type: 'text/plain' }, TOO_BIG],
    [{ size: 10, type: 'image/svg+xml' }, WRONG_TYPE],
    [{ size: 10, type: 'image/bmp' }, WRONG_TYPE],
    [{ size: 10, type: 'IMAGE/PNG' }, WRONG_TYPE],
    [{ size: 10, type: '' }, WRONG_TYPE],
    [{ type: 'image/png' }, TOO_BIG],
    [null, TOO_BIG],
  ];
  for (const [file, expected] of cases) assert.equal(pictureRefusal(file), expected, JSON.stringify(file));
});

test('pictures the window may draw: data URLs of the four types only', () => {
  const cases = [
    ['data:image/png;base64,iVBORw==', true],
    ['data:image/JPEG;base64,/9j/', true],
    ['data:image/webp;base64,UklG', true],
    ['data:image/gif;base64,R0lG', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:text/html;base64,PGI+', false],
    ['https://cdn.example/a.png', false],
    ['/media/a.png', false],
    ['', false],
    [null, false],
  ];
  for (const [url, drawn] of cases) assert.equal(drawablePicture(url), drawn ? url : '', String(url));
});

test('suggestions: distinct trimmed categories; the subcategories of the typed category', () => {
  assert.deepEqual(categorySuggestions(MENU), ['نوشیدنی', 'دسر']);
  assert.deepEqual(subcategorySuggestions(MENU, ' نوشیدنی'), ['گرم', 'سرد']);
  assert.deepEqual(subcategorySuggestions(MENU, ''), ['Cold']);
  assert.deepEqual(subcategorySuggestions(MENU, 'غذا'), []);
  assert.deepEqual(categorySuggestions(undefined), []);
});

test('the editor\'s draft: texts of the item, the price grouped, counts in Persian digits, no picture', () => {
  const item = { id: 7, name: 'آب', price: 15000, category: 'نوشیدنی', unit: 'بطری', pack_quantity: 6,
                 carton_packs: 4, image_url: 'https://cdn.example/a.png' };
  assert.deepEqual(menuDraftOf(item, 3), {
    ...emptyMenuDraft(), index: 3, name: 'آب', price: '۱۵,۰۰۰', category: 'نوشیدنی', unit: 'بطری',
    packQuantity: '۶', cartonPacks: '۴', currentImageUrl: 'https://cdn.example/a.png',
    identity: { id: 7, name: 'آب' },
  });
  assert.equal(emptyMenuDraft().index, -1);
  assert.equal(emptyMenuDraft().removeImage, false);
});

test('the same item: the same id whatever it is called now (a rename is a field changed); found by it', () => {
  const identity = { id: 4, name: 'چای' };
  const cases = [
    [{ id: 4, name: 'چای' }, true],
    [{ id: 4, name: 'چای سبز' }, true],
    [{ id: '4', name: 'چای' }, false],
    [{ id: 5, name: 'چای' }, false],
    [null, false],
    [undefined, false],
  ];
  for (const [entry, same] of cases) assert.equal(sameItem(entry, identity), same, JSON.stringify(entry));
  assert.equal(sameItem({ id: 4, name: 'چای' }, null), false);
  assert.equal(indexOfItem(MENU, identity), 3);
  assert.equal(indexOfItem(MENU, { id: 4, name: 'Latte' }), 3);
  assert.equal(indexOfItem(MENU, { id: 99, name: 'چای' }), -1);
  // An item without an id is known by its name.
  assert.equal(sameItem({ name: 'چای' }, { id: null, name: 'چای' }), true);
  assert.equal(sameItem({ id: 4, name: 'چای' }, { id: null, name: 'چای' }), false);
});

test('a save sends what the manager changed over the server\'s copy; a text both changed differently clashes', () => {
  const opened = textsOf(menuDraftOf({ name: 'کیک', price: 120000, category: 'دسر' }, 2));
  const cases = [
    // what she typed, the server's copy now, what is sent (null: a clash, nothing sent)
    [{ price: '۱۳۰,۰۰۰' }, { category: 'شیرینی', subcategory: 'خانگی' },
     { price: '۱۳۰,۰۰۰', category: 'شیرینی', subcategory: 'خانگی' }],
    [{}, { description: 'با گردو' }, { description: 'با گردو' }],
    [{ category: 'کیک' }, { category: 'کیک' }, { category: 'کیک' }],
    [{ category: 'کیک' }, { category: 'شیرینی' }, null],
    [{ name: 'کیک شکلاتی' }, {}, { name: 'کیک شکلاتی' }],
  ];
  for (const [typed, there, sent] of cases) {
    const draft = { ...opened, ...typed };
    const now = { ...opened, ...there };
    const merged = mergedTexts(draft, opened, now);
    if (sent === null) assert.deepEqual(merged, { clash: true }, JSON.stringify(typed));
    else assert.deepEqual(merged, { texts: { ...opened, ...sent } }, JSON.stringify(typed));
  }
});

test('an accounting amount past what the page holds exactly is said plainly, never as a nearby figure', () => {
  const cases = [
    [Number.MAX_SAFE_INTEGER, '۹,۰۰۷,۱۹۹,۲۵۴,۷۴۰,۹۹۱ تومان'],
    [-Number.MAX_SAFE_INTEGER, '-۹,۰۰۷,۱۹۹,۲۵۴,۷۴۰,۹۹۱ تومان'],
    [2 ** 53, 'مبلغ بزرگ\u200cتر از حد نمایش دقیق است'],
    [-(2 ** 53) - 2, 'مبلغ بزرگ\u200cتر از حد نمایش دقیق است'],
    ['9007199254740993', 'مبلغ بزرگ\u200cتر از حد نمایش دقیق است'],
    [null, '۰ تومان'],
  ];
  for (const [value, shown] of cases) assert.equal(accMoney(value), shown, String(value));
});
