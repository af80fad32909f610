// The page's regions as markup: a collected page gives the same markup as the one drawn in
// place, each region's own markup holds its children only as slots, and keys made from data can
// neither leave their attribute nor end their slot. A reloaded list keeps the objects of its
// unchanged entries, which is what lets the regions drawn from them be taken as drawn.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { html } from '../../ui/src/core/html.js';
import { collectRegions, fullMarkup, region } from '../../ui/src/core/regions.js';
import { keepUnchanged } from '../../ui/src/panel/shared/kept_list.js';

// A small list page: a head, a list region with a region per row, a foot.
function page(rows, foot = 'foot') {
  return html`
    <div class="page">
      ${region('head', () => html`<header>head</header>`)}
      ${region(
        'list',
        () => html`
          <ul>
            ${rows.map((row) => region(`row:${row.id}`, () => html`<li>${row.name}</li>`))}
          </ul>
        `,
      )}
      ${region('foot', () => (foot ? html`<footer>${foot}</footer>` : html``))}
    </div>
  `;
}

const ROWS = [
  { id: 1, name: 'چای' },
  { id: 2, name: 'قهوه' },
];

test('a collected page fills in to the markup drawn in place', () => {
  for (const [rows, foot] of [
    [ROWS, 'foot'],
    [[], ''],
    [[{ id: '"><b>x</b>', name: '<i>' }], 'foot'],
  ]) {
    const inPlace = page(rows, foot).text;
    const root = collectRegions('page', () => page(rows, foot));
    assert.equal(fullMarkup(root), inPlace);
  }
});

test('a region keeps its own markup with its children as slots', () => {
  const root = collectRegions('page', () => page(ROWS));
  assert.deepEqual([...root.children.keys()], ['head', 'list', 'foot']);
  const list = root.children.get('list');
  assert.deepEqual([...list.children.keys()], ['row:1', 'row:2']);
  assert.equal(
    list.own,
    '<ul data-region="list"><!--region:row:1--><!--region:row:2--></ul>',
    'a row changed leaves the list own markup as it was',
  );
  assert.equal(list.children.get('row:2').own, '<li data-region="row:2">قهوه</li>');
  // Empty markup leaves a placeholder to draw into later; a bare text gets a wrapper.
  const empty = collectRegions('page', () => page(ROWS, ''));
  assert.equal(empty.children.get('foot').own, '<template data-region="foot"></template>');
  const bare = collectRegions('page', () => region('note', () => 'text'));
  assert.equal(bare.children.get('note').own, '<div class="region" data-region="note">text</div>');
});

test('keys from data are encoded, and a repeated key stays in place in its parent', () => {
  const hostile = [
    { id: '" onclick="x', name: 'a' },
    { id: 'x-->', name: 'b' },
    { id: 7, name: 'c' },
    { id: 7, name: 'd' },
  ];
  const root = collectRegions('page', () => page(hostile));
  const list = root.children.get('list');
  assert.deepEqual(
    [...list.children.keys()],
    ['row%3A%22%20onclick%3D%22x', 'row%3Ax--%3E', 'row:7'],
  );
  const markup = fullMarkup(root);
  assert.equal(markup.includes('onclick="x'), false);
  assert.match(markup, /<li data-region="row:7">c<\/li><li>d<\/li>/);
});

test('a region with the values it is made of is drawn again only when one of them changes', () => {
  let draws = 0;
  const list = { rows: ROWS };
  const collect = (answer, flag) =>
    collectRegions('page', () =>
      html`<main>${region('grid', () => {
        draws += 1;
        return html`<ul>${answer.rows.map((row) => html`<li>${row.name}${flag ? '!' : ''}</li>`)}</ul>`;
      }, { same: [answer, flag] })}</main>`);
  const first = collect(list, false);
  const again = collect(list, false);
  assert.equal(draws, 1);
  assert.equal(fullMarkup(again), fullMarkup(first));
  assert.match(fullMarkup(collect(list, true)), /چای!/);
  assert.match(fullMarkup(collect({ rows: [{ id: 3, name: 'آب' }] }, true)), /آب!/);
  assert.equal(draws, 3);

  // Values handed where the options belong are refused rather than read as none.
  assert.throws(() => collectRegions('page', () => region('grid', () => '<ul></ul>', [list])), TypeError);
});

test('a reloaded list keeps the objects of the entries that did not change', () => {
  const tea = { id: 1, name: 'چای' };
  const coffee = { id: 2, name: 'قهوه' };
  const held = [tea, coffee];
  const copy = (entry) => JSON.parse(JSON.stringify(entry));
  // An unchanged answer gives back the held list itself.
  assert.equal(keepUnchanged(held, held.map(copy)), held);
  const cases = [
    // [fresh list, the held object expected at each place (null: the fresh one)]
    [[copy(coffee), copy(tea)], [coffee, tea]],
    [[copy(tea), { id: 2, name: 'قهوه ترک' }], [tea, null]],
    [[{ id: 3, name: 'آب' }, copy(tea), copy(coffee)], [null, tea, coffee]],
    [[copy(tea)], [tea]],
    // Two entries reading the same: each held object is used once.
    [[copy(tea), copy(tea)], [tea, null]],
  ];
  for (const [fresh, expected] of cases) {
    const kept = keepUnchanged(held, fresh);
    assert.notEqual(kept, held);
    assert.deepEqual(kept, fresh);
    kept.forEach((entry, index) => assert.equal(entry, expected[index] ?? fresh[index]));
  }
  assert.equal(keepUnchanged(held, null), null);
  assert.deepEqual(keepUnchanged(null, [copy(tea)]), [tea].map(copy));
});
