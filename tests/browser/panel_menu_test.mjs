// The panel's menu tab in Chromium against the browser host: online against the test server's
// panel fixture (what the server received and what its menu now holds), offline on the
// register's own menu. The cashier clicks and types: the tab, the card, the rows' price forms
// and toggles, the item editor with its picture picker, the deletion's confirmation. Items are
// addressed by position, and the fixture's menu can be reordered by another device between
// two of the page's requests: then nothing reaches the server and the list is drawn anew.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet, pauseClock, fa } from './support/harness.mjs';
import {
  openOfflinePanelSession, callPanel, panelFlow, panelSuite, requestsSince,
} from './support/panel_session.mjs';

const ERROR = 'error';
const OK = 'ok';
const TOGGLED = 'وضعیت آیتم تغییر کرد.';
const PRICE_NOT_POSITIVE = 'قیمت باید بیشتر از صفر باشد.';
const DIGITS_ONLY =
  'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
const NAME_REQUIRED = 'نام آیتم الزامی است.';
const EDITED = 'آیتم منو ویرایش شد.';
const ADDED = 'آیتم منو افزوده شد.';
const DELETED = 'آیتم منو حذف شد.';
const OFFLINE_SAVE = 'افزودن یا ویرایش منو در آفلاین غیرفعال است.';
const OFFLINE_DELETE = 'حذف آیتم منو در آفلاین غیرفعال است.';
const TOO_BIG = 'حجم تصویر باید حداکثر ۵ مگابایت باشد.';
const WRONG_TYPE = 'فرمت تصویر باید JPEG، PNG، WebP یا GIF باشد.';
const MENU_CHANGED = 'منو در این فاصله تغییر کرده است؛ فهرست به\u200cروز شد. دوباره انتخاب کنید.';
const LOCAL_TOGGLED = 'وضعیت آیتم محلی تغییر کرد.';
const LOCAL_PRICE = 'قیمت محلی به\u200cروزرسانی شد.';
const SEARCH_EMPTY = 'آیتمی با این جستجو پیدا نشد.';
const NO_CATEGORY = 'بدون دسته\u200cبندی';

// A 1×1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64');
const PNG_URL = `data:image/png;base64,${PNG.toString('base64')}`;
const MiB = 1024 * 1024;

function item(id, name, category, price, extra = {}) {
  return { id, name, price, category, subcategory: '', description: '', unit: '', pack_quantity: '',
           carton_packs: '', image_url: '', is_active: true, available: true, shortages: [], ...extra };
}

// The management menu the online tests start from.
const MENU = [
  item(101, 'چای', 'نوشیدنی', 45000, { subcategory: 'گرم' }),
  item(102, 'قهوه', 'نوشیدنی', 90000, { subcategory: 'گرم', image_url: PNG_URL, description: 'اسپرسو' }),
  item(201, 'کیک', 'دسر', 120000, { available: false, shortages: ['آرد', 'شکر'] }),
  item(301, 'ساندویچ', 'غذا', 250000, { is_active: false }),
  item(401, 'آب معدنی', '', 15000, { unit: 'بطری', pack_quantity: '6', carton_packs: '4' }),
];

// One session's helpers: the menu tab as the cashier sees it, what the fixture received, the
// toast.
function helpers(session) {
  const { page, server } = session;
  const flow = panelFlow(session);
  const h = {
    // Puts `list` on the server, lets the page load it and shows the tab with its card open.
    async showMenu(list = MENU) {
      await server.control('panel/state', { menu: list });
      await inPage(page, (m) => { m.uiState.toast = null; });
      await callPanel(page, 'menu.load');
      await inPage(page, (m) => {
        const panel = m.currentPanel();
        panel.closeModal();
        panel.menu.search = '';
        panel.view = 'menu';
        panel.openCards.add('menu');
        m.renderApp();
      });
    },
    mark: flow.mark,
    async sent(since) {
      return (await requestsSince(server, since)).map((r) => ({
        path: r.path, json: r.json, body: r.body,
        type: (r.headers.find(([name]) => name.toLowerCase() === 'content-type') ?? [])[1] ?? '',
      }));
    },
    async paths(since) {
      return (await h.sent(since)).map((r) => r.path);
    },
    toast: flow.toast,
    // Forgets the toast without drawing the page anew (a field typed into keeps its text).
    clearToast: () => inPage(page, (m) => { m.uiState.toast = null; }),
    // Screenshots without the toast of an earlier step.
    async screenshots(name) {
      await inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); });
      await session.screenshots(name);
    },
    serverMenu: async () => (await server.control('panel/state')).menu,
    // The rows drawn, in order: [position, name].
    rows: () => page.$$eval('[data-menu-row]', (rows) => rows.map((row) => [
      Number(row.getAttribute('data-menu-row')), row.querySelector('.menu-manage-name strong').textContent,
    ])),
    row: (index) => page.locator(`[data-menu-row="${index}"]`),
    click: flow.click,
    async submitPrice(index, typed) {
      await page.fill(`[data-menu-row="${index}"] form[data-price-index] input`, typed);
      await page.click(`[data-menu-row="${index}"] form[data-price-index] button[type="submit"]`);
      await quiet(page);
    },
    // The editor's draft, its picture given by the length of its data URL.
    draft: () => inPage(page, (m) => {
      const { imageBase64, ...rest } = m.currentPanel().menu.draft;
      return { ...rest, imageLength: imageBase64.length };
    }),
    // Chooses a file in the editor's picker and waits until the page has dealt with it.
    // `refusal` is the toast expected instead of the picture.
    async choose(name, mimeType, buffer, refusal = null) {
      await h.clearToast();
      await page.setInputFiles('#panel-menu-image', { name, mimeType, buffer });
      // The picture is read in the page without a command: wait until the draft holds it or
      // the refusal is shown.
      await inPage(page, (m) => { window.__menuPage = m; });
      await page.waitForFunction(([chosen, text]) => {
        const m = window.__menuPage;
        return text === null ? m.currentPanel().menu.draft.imageName === chosen
          : m.uiState.toast?.text === text;
      }, [name, refusal], { polling: 20 });
      await quiet(page);
    },
  };
  return h;
}

// The names of the parts of a multipart body: the text parts in any order, then the last one.
function partNames(body) {
  const names = [...String(body).matchAll(/Content-Disposition: form-data; name="([^"]+)"/g)]
    .map((match) => match[1]);
  return { texts: names.slice(0, -1).sort(), last: names.at(-1) };
}
const sorted = (...names) => names.sort();

describe('online, against the panel fixture', () => {
  let session;
  let page;
  let h;

  panelSuite(async (opened) => {
    session = opened;
    page = session.page;
    h = helpers(session);
    // From here on no timer of the page runs: no poll, no refresh, no toast expiring.
    await pauseClock(page);
    await quiet(page);
  });

  test('the view: groups by category, shortages, inactive rows, the search shared with the order form', async () => {
    await h.showMenu();
    const groups = await page.$$eval('.menu-manage-group', (list) => list.map((group) => [
      group.querySelector('.menu-manage-group-title').textContent,
      [...group.querySelectorAll('[data-menu-row]')].map((row) => Number(row.getAttribute('data-menu-row'))),
    ]));
    assert.deepEqual(groups, [['نوشیدنی', [0, 1]], ['دسر', [2]], ['غذا', [3]], [NO_CATEGORY, [4]]]);
    assert.equal(await page.textContent('[data-card="menu"] .muted'), '۵ آیتم');
    assert.equal(await page.textContent('[data-card="menu"] h2'), 'مدیریت منو');
    const shortage = h.row(2).locator('.menu-shortage');
    assert.deepEqual([await shortage.textContent(), await shortage.getAttribute('title')],
                     ['عدم موجودی اقلام', 'آرد، شکر']);
    assert.equal(await h.row(3).getAttribute('class'), 'menu-manage-row inactive');
    assert.equal(await h.row(3).locator('[data-toggle-index]').textContent(), 'غیرفعال');
    assert.equal(await h.row(3).locator('[data-toggle-index]').getAttribute('title'), 'فعال\u200cسازی');
    assert.equal(await h.row(0).locator('[data-toggle-index]').getAttribute('title'), 'غیرفعال\u200cسازی');
    assert.equal(await h.row(0).locator('.tag.subcat').textContent(), 'گرم');
    assert.equal(await h.row(0).locator('form input').inputValue(), '۴۵,۰۰۰');
    assert.equal(await h.row(0).locator('form input').getAttribute('aria-label'), 'قیمت چای');
    await h.screenshots('panel-menu-view');

    // Name, category and subcategory all match; the search is the order form's too.
    const searches = [
      ['قهوه', [[1, 'قهوه']]],
      ['دسر', [[2, 'کیک']]],
      ['گرم', [[0, 'چای'], [1, 'قهوه']]],
      ['  گرم  ', [[0, 'چای'], [1, 'قهوه']]],
      ['', MENU.map((entry, index) => [index, entry.name])],
    ];
    for (const [typed, rows] of searches) {
      await page.fill('#panel-menu-manage-search', typed);
      assert.deepEqual(await h.rows(), rows, typed);
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'panel-menu-manage-search');
    }
    await page.fill('#panel-menu-manage-search', 'پیتزا');
    assert.equal(await page.textContent('#card-menu .empty'), SEARCH_EMPTY);
    await page.fill('#panel-menu-manage-search', 'کیک');
    await h.click('[data-view="order"]');
    assert.equal(await page.inputValue('#panel-menu-search'), 'کیک');
    assert.deepEqual(await page.$$eval('[data-add]', (list) => list.map((b) => b.getAttribute('data-add'))), ['کیک']);
    await page.fill('#panel-menu-search', 'چای');
    await h.click('[data-view="menu"]');
    assert.equal(await page.inputValue('#panel-menu-manage-search'), 'چای');
    assert.deepEqual(await h.rows(), [[0, 'چای']]);
    await page.fill('#panel-menu-manage-search', '');
  });

  test('toggle: the position checked, then sent; the server\'s message or the default toast', async () => {
    await h.showMenu();
    for (const [message, toast] of [[null, TOGGLED], ['آیتم خاموش شد', 'آیتم خاموش شد']]) {
      await session.server.control('panel/state', { menu_toggle_message: message });
      const since = await h.mark();
      const before = (await h.serverMenu())[0].is_active;
      await h.clearToast();
      await h.click('[data-menu-row="0"] [data-toggle-index]');
      const sent = await h.sent(since);
      assert.deepEqual(sent.map((r) => r.path), ['/menu/manage', '/menu/toggle-active', '/menu', '/menu/manage']);
      assert.deepEqual(sent[1].json, { customer_id: 42, index: 0, item_id: 101 });
      assert.deepEqual(await h.toast(), [toast, OK]);
      assert.equal((await h.serverMenu())[0].is_active, !before);
      assert.equal(await h.row(0).getAttribute('class'), `menu-manage-row${before ? ' inactive' : ''}`);
    }
  });

  test('price: whole amounts in any digits; the item saved whole with its unit and counts', async () => {
    await h.showMenu();
    const cases = [
      { index: 4, typed: '۱۲۰٬۰۰۰', price: 120000 },
      { index: 4, typed: '١٣٠٠٠٠', price: 130000 },
      { index: 0, typed: '50,000', price: 50000 },
      { index: 0, typed: '', refused: true },
      { index: 0, typed: '۰', refused: true },
      // A word is no price: refused as such, never read as 0 or as the digits among it.
      { index: 0, typed: 'رایگان', refused: DIGITS_ONLY },
      { index: 0, typed: '۵۰ هزار', refused: DIGITS_ONLY },
    ];
    for (const c of cases) {
      const label = JSON.stringify(c);
      const since = await h.mark();
      await h.clearToast();
      await h.submitPrice(c.index, c.typed);
      const sent = await h.sent(since);
      if (c.refused) {
        const refusal = c.refused === true ? PRICE_NOT_POSITIVE : c.refused;
        assert.deepEqual([sent, await h.toast()], [[], [refusal, ERROR]], label);
        continue;
      }
      assert.deepEqual(await h.toast(), [EDITED, OK], label);
      assert.deepEqual(sent.map((r) => r.path), ['/menu/manage', '/menu/update', '/menu', '/menu/manage'], label);
      const update = sent[1];
      assert.match(update.type, /^application\/json/, label);
      const was = MENU[c.index];
      const expected = { customer_id: 42, index: c.index, item_id: was.id, name: was.name, price: c.price, category: was.category,
                         subcategory: was.subcategory, description: was.description };
      if (was.unit) Object.assign(expected, { unit: 'بطری', pack_quantity: '6', carton_packs: '4' });
      assert.deepEqual(update.json, expected, label);
      const stored = (await h.serverMenu())[c.index];
      assert.deepEqual([stored.price, stored.unit, stored.pack_quantity, stored.carton_packs],
                       [c.price, was.unit, was.pack_quantity, was.carton_packs], label);
    }
  });

  test('editor: a new item as JSON, then one with a picture as a form; never an index or a removal', async () => {
    await h.showMenu();
    await h.click('#panel-add-menu-item');
    assert.equal(await page.textContent('.modal-card h2'), 'افزودن محصول به منو');
    assert.equal(await page.textContent('#panel-save-menu-item'), 'افزودن به منو');
    assert.equal(await page.locator('#panel-menu-remove-image').count(), 0);
    assert.deepEqual(await page.$$eval('#panel-menu-category-list option', (list) => list.map((o) => o.value)),
                     ['نوشیدنی', 'دسر', 'غذا']);
    // The name and the price are checked first, in this order; the draft stays.
    const refusals = [
      [{ name: '   ', price: '0' }, NAME_REQUIRED],
      [{ name: 'لاته', price: '' }, PRICE_NOT_POSITIVE],
    ];
    for (const [typed, text] of refusals) {
      const since = await h.mark();
      await page.fill('#panel-menu-name', typed.name);
      await page.fill('#panel-menu-price', typed.price);
      await h.clearToast();
      await h.click('#panel-save-menu-item');
      assert.deepEqual([await h.paths(since), await h.toast()], [[], [text, ERROR]]);
      assert.equal(await page.inputValue('#panel-menu-name'), typed.name);
    }
    await page.fill('#panel-menu-category', 'نوشیدنی');
    assert.deepEqual(await page.$$eval('#panel-menu-subcategory-list option', (list) => list.map((o) => o.value)),
                     ['گرم']);
    await page.fill('#panel-menu-subcategory', ' سرد ');
    await page.fill('#panel-menu-name', ' لاته ');
    await page.fill('#panel-menu-price', '۹۵٬۰۰۰');
    await page.fill('#panel-menu-unit', 'لیوان');
    await page.fill('#panel-menu-description', 'با شیر');
    await h.screenshots('panel-menu-editor-new');
    let since = await h.mark();
    await h.click('#panel-save-menu-item');
    let sent = await h.sent(since);
    assert.deepEqual(sent.map((r) => r.path), ['/menu/add', '/menu', '/menu/manage']);
    assert.match(sent[0].type, /^application\/json/);
    assert.deepEqual(sent[0].json, { customer_id: 42, name: 'لاته', price: 95000, category: 'نوشیدنی',
                                     subcategory: 'سرد', description: 'با شیر', unit: 'لیوان' });
    assert.deepEqual([await h.toast(), await page.locator('.modal-card').count()], [[ADDED, OK], 0]);
    assert.equal((await h.serverMenu()).at(-1).name, 'لاته');

    await h.click('#panel-add-menu-item');
    assert.equal(await page.inputValue('#panel-menu-name'), '');
    await page.fill('#panel-menu-name', 'موکا');
    await page.fill('#panel-menu-price', '110000');
    await h.choose('موکا.png', 'image/png', PNG);
    assert.equal(await page.textContent('#panel-menu-image-name'), 'موکا.png');
    assert.equal(await page.getAttribute('.menu-image-preview img', 'alt'), 'پیش\u200cنمایش تصویر محصول');
    assert.equal(await page.inputValue('#panel-menu-name'), 'موکا');
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    sent = await h.sent(since);
    assert.deepEqual(sent.map((r) => r.path), ['/menu/add', '/menu', '/menu/manage']);
    assert.match(sent[0].type, /^multipart\/form-data/);
    assert.deepEqual(partNames(sent[0].body), {
      texts: sorted('customer_id', 'name', 'price', 'category', 'subcategory', 'description'), last: 'image' });
    assert.deepEqual(sent[0].json.image, { filename: 'موکا.png', content_type: 'image/png', size: PNG.length,
                                           data_base64: PNG.toString('base64') });
    assert.equal((await h.serverMenu()).at(-1).image_url, PNG_URL);
  });

  test('editor on an item: a new picture as a form (picture last), none as JSON, removal as a form without a file', async () => {
    await h.showMenu();
    await h.click('[data-menu-row="1"] [data-edit-menu]');
    assert.equal(await page.textContent('.modal-card h2'), 'ویرایش محصول');
    assert.equal(await page.textContent('#panel-save-menu-item'), 'ذخیره تغییرات');
    assert.deepEqual([await page.inputValue('#panel-menu-name'), await page.inputValue('#panel-menu-price'),
                      await page.inputValue('#panel-menu-subcategory'), await page.inputValue('#panel-menu-description')],
                     ['قهوه', '۹۰,۰۰۰', 'گرم', 'اسپرسو']);
    assert.equal(await page.getAttribute('.menu-image-current img', 'alt'), 'تصویر فعلی محصول');
    assert.equal(await page.textContent('#panel-menu-image-name'), 'فایلی انتخاب نشده');
    await h.screenshots('panel-menu-editor-edit');

    // Removal drops a picture chosen before; a picture chosen afterwards unticks the removal.
    await h.choose('a.webp', 'image/webp', PNG);
    await page.check('#panel-menu-remove-image');
    await quiet(page);
    let draft = await h.draft();
    assert.deepEqual([draft.removeImage, draft.imageLength, draft.imageName], [true, 0, '']);
    assert.equal(await page.locator('.menu-image-current, .menu-image-preview').count(), 0);
    await h.choose('b.jpg', 'image/jpeg', PNG);
    draft = await h.draft();
    assert.deepEqual([draft.removeImage, draft.imageName, draft.imageMime], [false, 'b.jpg', 'image/jpeg']);
    assert.equal(await page.isChecked('#panel-menu-remove-image'), false);

    await page.fill('#panel-menu-description', 'دوبل');
    let since = await h.mark();
    await h.click('#panel-save-menu-item');
    let sent = await h.sent(since);
    assert.deepEqual(sent.map((r) => r.path), ['/menu/manage', '/menu/update', '/menu', '/menu/manage']);
    assert.match(sent[1].type, /^multipart\/form-data/);
    assert.deepEqual(partNames(sent[1].body), {
      texts: sorted('customer_id', 'index', 'item_id', 'name', 'price', 'category', 'subcategory',
                    'description'),
      last: 'image' });
    assert.deepEqual([sent[1].json.index, sent[1].json.description, sent[1].json.image.filename,
                      sent[1].json.image.content_type], ['1', 'دوبل', 'b.jpg', 'image/jpeg']);
    assert.deepEqual([await h.toast(), await page.locator('.modal-card').count()], [[EDITED, OK], 0]);
    assert.equal((await h.serverMenu())[1].image_url, `data:image/jpeg;base64,${PNG.toString('base64')}`);

    // Without a picture and without removal: JSON.
    await h.click('[data-menu-row="1"] [data-edit-menu]');
    await page.fill('#panel-menu-price', '95000');
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    sent = await h.sent(since);
    assert.match(sent[1].type, /^application\/json/);
    assert.deepEqual(sent[1].json, { customer_id: 42, index: 1, item_id: 102, name: 'قهوه', price: 95000, category: 'نوشیدنی',
                                     subcategory: 'گرم', description: 'دوبل' });

    // Removal alone: the form with remove_image and no file.
    await h.click('[data-menu-row="1"] [data-edit-menu]');
    await page.check('#panel-menu-remove-image');
    await quiet(page);
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    sent = await h.sent(since);
    assert.match(sent[1].type, /^multipart\/form-data/);
    const parts = partNames(sent[1].body);
    assert.deepEqual([...parts.texts, parts.last].sort(), sorted('customer_id', 'index', 'item_id', 'name', 'price',
      'category', 'subcategory', 'description', 'remove_image'));
    assert.equal(sent[1].json.remove_image, 'true');
    assert.equal((await h.serverMenu())[1].image_url, '');
    await h.click('[data-menu-row="1"] [data-edit-menu]');
    assert.equal(await page.locator('#panel-menu-remove-image').count(), 0);
    await h.click('.modal-card [data-modal-close].ghost');
  });

  test('picture checks: 5 MiB taken, one byte more and a wrong type refused; nothing typed is lost', async () => {
    await h.showMenu();
    await h.click('[data-menu-row="0"] [data-edit-menu]');
    await page.fill('#panel-menu-description', 'دم\u200cکرده');
    const exact = Buffer.concat([PNG, Buffer.alloc(5 * MiB - PNG.length)]);
    await h.choose('big.png', 'image/png', exact);
    let draft = await h.draft();
    assert.deepEqual([await h.toast(), draft.imageName, draft.imageLength],
                     [null, 'big.png', 'data:image/png;base64,'.length + Math.ceil(exact.length / 3) * 4]);
    const refusals = [
      ['huge.png', 'image/png', Buffer.concat([exact, Buffer.alloc(1)]), TOO_BIG],
      ['a.svg', 'image/svg+xml', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), WRONG_TYPE],
      ['a.bmp', 'image/bmp', PNG, WRONG_TYPE],
    ];
    for (const [name, type, buffer, text] of refusals) {
      await h.choose(name, type, buffer, text);
      assert.deepEqual(await h.toast(), [text, ERROR], name);
      assert.equal(await page.$eval('#panel-menu-image', (input) => input.files.length), 0, name);
      draft = await h.draft();
      assert.deepEqual([draft.imageName, draft.description], ['big.png', 'دم\u200cکرده'], name);
      assert.equal(await page.textContent('#panel-menu-image-name'), 'big.png', name);
      assert.equal(await page.inputValue('#panel-menu-description'), 'دم\u200cکرده', name);
    }
    await h.click('.modal-card [data-modal-close].ghost');
  });

  test('delete behind its confirmation; cancelling sends nothing', async () => {
    await h.showMenu();
    let since = await h.mark();
    await h.click('[data-menu-row="2"] [data-delete-menu]');
    assert.equal(await page.textContent('.modal-card h2'), 'حذف آیتم منو');
    assert.equal(await page.textContent('.modal-card p.muted'), 'آیا «کیک» از منو حذف شود؟ این عملیات قابل بازگشت نیست.');
    assert.equal(await page.textContent('#panel-confirm-run'), 'حذف آیتم');
    await h.click('.modal-card [data-modal-close].ghost');
    assert.deepEqual(await h.paths(since), []);

    await h.click('[data-menu-row="2"] [data-delete-menu]');
    await h.clearToast();
    await h.click('#panel-confirm-run');
    const sent = await h.sent(since);
    assert.deepEqual(sent.map((r) => r.path), ['/menu/manage', '/menu/delete', '/menu', '/menu/manage']);
    assert.deepEqual(sent[1].json, { customer_id: 42, index: 2, item_id: 201 });
    assert.deepEqual([await h.toast(), await page.locator('.modal-card').count()], [[DELETED, OK], 0]);
    assert.deepEqual((await h.serverMenu()).map((entry) => entry.id), [101, 102, 301, 401]);
    assert.deepEqual((await h.rows()).map(([, name]) => name), ['چای', 'قهوه', 'ساندویچ', 'آب معدنی']);
  });

  test('another device reorders the list: nothing is sent, the cashier is told, the list is redrawn', async () => {
    const reordered = [MENU[2], MENU[0], MENU[1], MENU[3], MENU[4]];
    const actions = [
      ['toggle', () => h.click('[data-menu-row="0"] [data-toggle-index]')],
      ['price', () => h.submitPrice(0, '60000')],
      ['delete', async () => {
        await h.click('[data-menu-row="0"] [data-delete-menu]');
        await h.click('#panel-confirm-run');
      }],
    ];
    for (const [name, act] of actions) {
      await h.showMenu();
      await session.server.control('panel/state', { menu: reordered });
      const since = await h.mark();
      await act();
      assert.deepEqual(await h.paths(since), ['/menu/manage', '/menu', '/menu/manage'], name);
      assert.deepEqual(await h.toast(), [MENU_CHANGED, ERROR], name);
      assert.deepEqual((await h.rows()).map(([, entry]) => entry), reordered.map((entry) => entry.name), name);
      assert.equal(await page.locator('.modal-card').count(), 0, name);
      assert.deepEqual(await h.serverMenu(), reordered, name);
    }

    // A list that cannot be read again sends nothing either; the failure is shown.
    await h.showMenu();
    await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/menu/manage',
                                              action: 'refuse', status: 503, code: 'unavailable',
                                              message: 'سرور در دسترس نیست' });
    let since = await h.mark();
    await h.click('[data-menu-row="0"] [data-toggle-index]');
    assert.deepEqual(await h.paths(since), ['/menu/manage']);
    assert.deepEqual(await h.toast(), ['سرور در دسترس نیست', ERROR]);
    assert.equal((await h.serverMenu())[0].is_active, true);

    // Between the page's reload after a change and the next action, by the fixture's own hook:
    // the list is reordered right after the price change's three reads (the check before it is
    // sent and the reload after it).
    await h.showMenu();
    await session.server.control('panel/state', { menu_reorder_after: { reads: 3, order: [401] } });
    await h.submitPrice(1, '91000');
    assert.deepEqual(await h.toast(), [EDITED, OK]);
    assert.deepEqual((await h.rows()).map(([, entry]) => entry), MENU.map((entry) => entry.name));
    since = await h.mark();
    await h.click('[data-menu-row="4"] [data-toggle-index]');
    assert.deepEqual(await h.paths(since), ['/menu/manage', '/menu', '/menu/manage']);
    assert.deepEqual(await h.toast(), [MENU_CHANGED, ERROR]);
    assert.deepEqual((await h.serverMenu()).map((entry) => [entry.id, entry.is_active]),
                     [[401, true], [101, true], [102, true], [201, true], [301, false]]);

    // An open editor follows its item to the new position: the first press sends nothing, the
    // second saves the item it was opened on.
    await h.showMenu();
    await h.click('[data-menu-row="1"] [data-edit-menu]');
    await page.fill('#panel-menu-price', '99000');
    await session.server.control('panel/state', { menu: reordered });
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    assert.deepEqual(await h.paths(since), ['/menu/manage', '/menu', '/menu/manage']);
    assert.deepEqual([await h.toast(), (await h.draft()).index, await page.inputValue('#panel-menu-price')],
                     [[MENU_CHANGED, ERROR], 2, fa('99000')]);
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    const sent = await h.sent(since);
    assert.deepEqual([sent[1].path, sent[1].json.index, sent[1].json.price], ['/menu/update', 2, 99000]);
    assert.deepEqual((await h.serverMenu()).map((entry) => [entry.id, entry.price]),
                     [[201, 120000], [101, 45000], [102, 99000], [301, 250000], [401, 15000]]);

    // An item deleted elsewhere closes its editor; nothing is sent.
    await h.click('[data-menu-row="0"] [data-edit-menu]');
    await session.server.control('panel/state', { menu: [MENU[0], MENU[1], MENU[3], MENU[4]] });
    since = await h.mark();
    await h.click('#panel-save-menu-item');
    assert.deepEqual(await h.paths(since), ['/menu/manage', '/menu', '/menu/manage']);
    assert.equal(await page.locator('.modal-card').count(), 0);
    assert.deepEqual(session.consoleErrors, []);
  });

  test('a change names its item: a reorder between the check and the request changes no other item', async () => {
    // Another device moves چای to where کیک stood right after the check's read: the price typed
    // for کیک reaches no other item, the cashier is told and sees the list as it stands, her
    // typed price kept on کیک's row, and one press there saves it on کیک.
    await h.showMenu();
    await session.server.control('panel/state', { menu_reorder_after: { reads: 1, order: [102, 201, 101] } });
    const moved = [MENU[1], MENU[2], MENU[0], MENU[3], MENU[4]];
    await h.clearToast();
    let since = await h.mark();
    await h.submitPrice(2, '130000');
    let sent = await h.sent(since);
    assert.deepEqual(await h.serverMenu(), moved, 'no item changed');
    assert.deepEqual(sent.map((r) => r.path), ['/menu/manage', '/menu/update', '/menu', '/menu/manage']);
    assert.deepEqual([sent[1].json.index, sent[1].json.item_id, sent[1].json.name], [2, 201, 'کیک']);
    assert.deepEqual(await h.toast(), [MENU_CHANGED, ERROR]);
    assert.deepEqual((await h.rows()).sort(([a], [b]) => a - b),
                     moved.map((entry, index) => [index, entry.name]));
    const typed = '[data-menu-row="1"] form[data-price-index] input';
    assert.equal(await page.inputValue(typed), fa('130000'));
    since = await h.mark();
    await h.click('[data-menu-row="1"] form[data-price-index] button[type="submit"]');
    sent = await h.sent(since);
    assert.deepEqual([sent[1].path, sent[1].json.index, sent[1].json.item_id], ['/menu/update', 1, 201]);
    assert.deepEqual(await h.toast(), [EDITED, OK]);
    assert.deepEqual((await h.serverMenu()).map((entry) => [entry.id, entry.name, entry.price]),
                     [[102, 'قهوه', 90000], [201, 'کیک', 130000], [101, 'چای', 45000],
                      [301, 'ساندویچ', 250000], [401, 'آب معدنی', 15000]]);

    // The same for a toggle and a deletion: the item named is never another.
    for (const [name, act] of [
      ['toggle', () => h.click('[data-menu-row="2"] [data-toggle-index]')],
      ['delete', async () => {
        await h.click('[data-menu-row="2"] [data-delete-menu]');
        await h.click('#panel-confirm-run');
      }],
    ]) {
      await h.showMenu();
      await session.server.control('panel/state', { menu_reorder_after: { reads: 1, order: [102, 201, 101] } });
      await h.clearToast();
      since = await h.mark();
      await act();
      sent = await h.sent(since);
      assert.deepEqual(await h.serverMenu(), moved, name);
      assert.equal(sent[1].json.item_id, 201, name);
      assert.deepEqual(await h.toast(), [MENU_CHANGED, ERROR], name);
      assert.equal(await page.locator('.modal-card').count(), 0, name);
    }
    assert.deepEqual(session.consoleErrors, []);
  });

  test('hostile names and categories stay text in the rows, the editor and the confirmation', async () => {
    const hostile = `"><img src=x onerror="window.__pwned=1"> ' onmouseover='window.__pwned=2' <b>`;
    const shapeOf = async (value) => {
      const list = MENU.map((entry) => ({ ...entry, name: `${value}${entry.id}`, category: entry.category && value,
                                          subcategory: entry.subcategory && value,
                                          shortages: entry.shortages.map(() => value) }));
      await h.showMenu(list);
      await h.click('[data-menu-row="1"] [data-edit-menu]');
      const editor = await page.$$eval('.modal-card *', (all) => all.map((el) => `${el.tagName}[${el.getAttributeNames().sort()}]`));
      await h.click('.modal-card [data-modal-close].ghost');
      await h.click('[data-menu-row="1"] [data-delete-menu]');
      const message = await page.textContent('.modal-card p.muted');
      await h.click('.modal-card [data-modal-close].ghost');
      const rows = await page.$$eval('.menu-view *', (all) => all.filter((el) => !el.closest('svg'))
        .map((el) => `${el.tagName}[${el.getAttributeNames().sort()}]`));
      const names = await h.rows();
      return { rows, editor, message, names };
    };
    const plain = await shapeOf('x');
    const bad = await shapeOf(hostile);
    assert.deepEqual(bad.rows, plain.rows);
    assert.deepEqual(bad.editor, plain.editor);
    assert.equal(bad.message, `آیا «${hostile}102» از منو حذف شود؟ این عملیات قابل بازگشت نیست.`);
    assert.deepEqual(bad.names.map(([, name]) => name), MENU.map((entry) => `${hostile}${entry.id}`));
    assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
    assert.deepEqual(await session.policyViolations(), []);
  });
});

describe('offline, on the register\'s own menu', () => {
  let session;
  let page;
  let h;
  let local;

  // The management list was loaded while online; from here on the stored copy is served.
  panelSuite(async (opened) => {
    session = opened;
    page = session.page;
    h = helpers(session);
    await pauseClock(page);
    await quiet(page);
    assert.deepEqual(await inPage(page, (m) => [m.currentPanel().online, m.currentPanel().menu.manageItems.length > 0]),
                     [false, true]);
    local = await session.command('menu');
    await inPage(page, (m) => {
      const panel = m.currentPanel();
      panel.view = 'menu';
      panel.openCards.add('menu');
      m.renderApp();
    });
  }, { open: openOfflinePanelSession });

  test('the local menu is listed; price and toggle change the local items; the rest is refused', async () => {
    const listed = (await h.rows()).sort((a, b) => a[0] - b[0]).map(([, name]) => name);
    assert.deepEqual(listed, local.map((entry) => entry.name));
    await h.screenshots('panel-menu-offline');
    const since = await h.mark();
    const index = local.findIndex((entry) => entry.is_active !== false);
    const target = local[index];

    await h.clearToast();
    await h.click(`[data-menu-row="${index}"] [data-toggle-index]`);
    assert.deepEqual(await h.toast(), [LOCAL_TOGGLED, OK]);
    let stored = (await session.command('menu')).find((entry) => entry.id === target.id);
    assert.equal(stored.is_active, false);
    assert.equal(await h.row(index).getAttribute('class'), 'menu-manage-row inactive');

    await h.clearToast();
    await h.submitPrice(index, '۶۵٬۰۰۰');
    assert.deepEqual(await h.toast(), [LOCAL_PRICE, OK]);
    stored = (await session.command('menu')).find((entry) => entry.id === target.id);
    assert.equal(stored.price, 65000);
    assert.equal(await h.row(index).locator('form input').inputValue(), '۶۵,۰۰۰');

    await h.clearToast();
    await h.submitPrice(index, '');
    assert.deepEqual(await h.toast(), [PRICE_NOT_POSITIVE, ERROR]);

    // Editing and deleting need the server: their controls are locked, and the actions refuse.
    assert.ok(await h.row(index).locator('.control-disabled').count() >= 1);
    const refusals = [
      ['menu.remove', [index], OFFLINE_DELETE],
      ['menu.save', [index, { name: 'x', price: '1000' }], OFFLINE_SAVE],
      ['menu.save', [-1, { name: '', price: '1000' }], NAME_REQUIRED],
      ['menu.save', [-1, { name: 'x', price: '' }], PRICE_NOT_POSITIVE],
    ];
    for (const [method, args, text] of refusals) {
      await h.clearToast();
      const result = await callPanel(page, method, ...args);
      assert.deepEqual([result.value, await h.toast()], [false, [text, ERROR]], `${method} ${JSON.stringify(args)}`);
    }
    const relayed = (await requestsSince(session.server, since)).filter((r) => !r.path.startsWith('/notifications'));
    assert.deepEqual(relayed, []);
    assert.deepEqual(session.consoleErrors, []);
  });
});
