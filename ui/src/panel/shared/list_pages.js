// The panel's long lists (the open order cards, the inventory's stock items, the product
// picker's rows) are drawn a page at a time: the engine styles and lays out every element it is
// given, whether on the screen or not, so a list of hundreds drawn whole costs a tab opened or a
// letter typed a second or more; a page or two is all the screen shows.
//
// What is drawn: the head, the pages from the first on (the first page at once, then one more
// whenever the cashier comes near its end: scrolling, or Tab from the last control drawn), and
// at most one window of pages further on, drawn where the cashier went past the head at once
// (the scroll bar dragged, End). The items not drawn stand as markers (`data-list-more`), each
// as high as its items would be (list_scroll.js sizes them), so that the scroll bar spans the
// whole list from the first frame and a drag to its bottom goes to the list's end.
//
// How the markup is built: the first page's items stand in the list itself, followed by page 1's
// region; each page's region holds its items followed by the next page's region, and the first
// page not drawn is a bare marker in its place. Drawing one more page replaces that marker alone:
// what is drawn above it stays as it is, with its scroll, focus and handlers. The window is one
// region after the head, built the same way from its own first page. A page's wrapper takes no
// box of its own (`list-page`), so the items stay in the list's own grid, in their order for the
// keyboard.
//
// `ListPages` is the panel's record of what is drawn per list, kept across redraws (a refresh, a
// new order or a settled one keep the cashier's place) and dropped when the panel shows another
// view, which starts at its top. Main thread only; owned by the panel controller.

import { html, raw } from '../../core/html.js';
import { region } from '../../core/regions.js';
import { listOf } from '../../core/values.js';
import { each, requestRender } from './dom.js';
import { watchMarker, releaseGoneMarkers, drawForKeys } from './list_scroll.js';

// A window drawn upward is drawn anew whole; past this many pages it lets go of those farthest
// below, which the cashier left behind.
const WINDOW_PAGES = 4;

export class ListPages {
  constructor() {
    // list name -> { head: pages drawn from the start (1 and up, Infinity for all), from, to:
    // the window's pages [from, to), none when from >= to }; a list not named here shows its
    // first page.
    this.lists = new Map();
    // list name -> what its last draw showed, in whole pages: { head, from, to, size, items }.
    this.drawnSpans = new Map();
    // list name -> its rows as last laid out: { columns, pitch, gap } (see list_scroll.js).
    this.rows = new Map();
  }

  // Keeps the rows of the list as laid out, by which its markers are drawn as high as their items.
  measured(name, { columns, pitch, gap }) {
    if (pitch > 0) this.rows.set(name, { columns, pitch, gap });
  }

  // The height in pixels of the `count` items of the list not drawn, as its rows were last laid
  // out; 0 before they were.
  markerHeight(name, count) {
    const rows = this.rows.get(name);
    if (!rows) return 0;
    return Math.max(1, Math.round(Math.ceil(count / rows.columns) * rows.pitch - rows.gap));
  }

  state(name) {
    return this.lists.get(name) ?? { head: 1, from: 0, to: 0 };
  }

  // A value that changes whenever what the list draws changes, for the `same` of a region
  // around it.
  drawn(name) {
    const { head, from, to } = this.state(name);
    return `${head}:${from}-${to}`;
  }

  more(name, pages = 1) {
    const state = this.state(name);
    this.lists.set(name, { ...state, head: state.head + Math.max(1, pages) });
  }

  all(name) {
    this.lists.set(name, { head: Infinity, from: 0, to: 0 });
  }

  // The window shows pages [from, to); an upward one (`upward`) keeps at most WINDOW_PAGES.
  show(name, from, to, upward = false) {
    const state = this.state(name);
    const end = upward ? Math.min(to, from + WINDOW_PAGES) : to;
    this.lists.set(name, { ...state, from, to: end });
  }

  reset(name = null) {
    if (name === null) {
      this.lists.clear();
      this.drawnSpans.clear();
      this.rows.clear();
    } else {
      this.lists.delete(name);
      this.drawnSpans.delete(name);
      this.rows.delete(name);
    }
  }
}

// What a list of `items` in pages of `size` draws for `state`: a window that reaches the head
// joins it.
export function spansOf(state, items, size) {
  const pages = Math.ceil(items / size);
  let head = Math.max(1, Math.min(state.head, pages));
  let from = Math.max(0, state.from);
  const to = Math.min(state.to, pages);
  if (from < to && from <= head) head = Math.max(head, to);
  if (from >= to || from <= head) from = head;
  return { head, from, to: Math.max(from, to), size, items };
}

const pageKey = (name, index) => `${name}:page:${index}`;

// The marker standing for the items [from, to) not drawn. It spans the list's grid, so it is met
// where those items would be whatever the number of columns. It is drawn as high as those items,
// as the list's rows were last laid out: a marker that came in short until bound would shorten the
// page for the layout in between, and the engine would pull the scroll back into the shorter page
// (under a thumb the cashier drags, or an animated Home), away from where the cashier went.
const moreMarker = (pages, name, from, to) => {
  const height = pages.markerHeight(name, to - from);
  return html`<div
    class="list-more"
    data-list-more="${name}"
    data-list-from="${from}"
    data-list-to="${to}"
    ${height > 0 ? raw(` style="height: ${height}px"`) : null}
    aria-hidden="true"
  ></div>`;
};

// Page `index` of a run of pages that ends before page `stop` (1 and up) as its region: its
// items and the next page, or, at `stop`, the marker of the items up to `gapTo`.
function pageRegion(list, index, stop, gapTo) {
  const { pages, name, items, size, drawItems } = list;
  const from = index * size;
  return region(pageKey(name, index), () => {
    if (index >= stop) return moreMarker(pages, name, from, gapTo);
    const to = Math.min(items.length, from + size);
    const next = to < items.length ? pageRegion(list, index + 1, stop, gapTo) : null;
    return html`<div class="list-page">${drawItems(from, to)}${next}</div>`;
  });
}

// The items of a long list, page by page: the markup of the first page followed by the regions of
// the rest and of the window. `drawItems(from, to)` gives the markup of the items in [from, to).
// The pages are drawn again at each collection: a region around the list that keeps its markup
// while nothing changed (its `same`) names `pages.drawn(name)` among its values. The list's
// element carries `listAttributes(name)`.
export function pagedItems(pages, { name, items, size, drawItems }) {
  const all = listOf(items);
  const spans = spansOf(pages.state(name), all.length, size);
  pages.drawnSpans.set(name, spans);
  const list = { pages, name, items: all, size, drawItems };
  const first = drawItems(0, Math.min(all.length, size));
  if (all.length <= size) return first;
  const windowed = spans.from < spans.to;
  const headGap = windowed ? spans.from * size : all.length;
  const head = pageRegion(list, 1, spans.head, headGap);
  const window = region(`${name}:window`, () =>
    windowed
      ? html`<div class="list-page">${pageRegion(list, spans.from, spans.to, all.length)}</div>`
      : html``,
  );
  return html`${first}${head}${window}`;
}

// The attributes of a paged list's element: its name, for the keyboard and the find; whether the
// element scrolls by itself (`scrolls`: the pages are drawn as its own scroll comes near their
// marker, not the window's); and whether the browser's find draws it whole (`findAll`: a list
// with no search of its own).
export function listAttributes(name, { scrolls = false, findAll = false } = {}) {
  return html` data-list-pages="${name}"${scrolls ? raw(' data-list-scrolls') : null}${
    findAll ? raw(' data-list-find-all') : null
  }`;
}

const FOCUSABLE =
  'a[href], button:enabled, input:enabled, select:enabled, textarea:enabled, [tabindex]:not([tabindex="-1"])';

// Tab from the last control drawn above the head's marker draws the next page first, so that the
// focus moves on into it (the key's own move runs after this handler) and never skips the items
// not drawn.
function drawOnTab(panel, root, list) {
  list.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.shiftKey || event.altKey || event.ctrlKey) return;
    const marker = list.querySelector('[data-list-more]');
    if (!marker) return;
    const controls = [...list.querySelectorAll(FOCUSABLE)].filter(
      (control) => control.compareDocumentPosition(marker) & Node.DOCUMENT_POSITION_FOLLOWING,
    );
    if (controls.length > 0 && controls[controls.length - 1] !== event.target) return;
    panel.pages.more(list.getAttribute('data-list-pages'));
    requestRender(root);
  });
}

// Binds the paged lists drawn anew: their markers and their keyboard.
export function bindListPages(panel, root) {
  releaseGoneMarkers();
  if (typeof IntersectionObserver === 'function') {
    each(root, '[data-list-more]', (marker) => watchMarker(panel, root, marker));
  }
  each(root, '[data-list-pages]', (list) => drawOnTab(panel, root, list));
}

// A card not drawn cannot be found by the browser's find (Ctrl+F). The lists with a search of
// their own (the inventory, the product picker) leave finding to it; a list without one (the
// open order cards) is drawn whole as the find opens, before the browser looks, and stays so
// until the panel shows another view. Gives what removes the listener.
function drawAllOnFind(panel, target) {
  const onKey = (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.code !== 'KeyF') return;
    let grown = false;
    for (const list of target.querySelectorAll('[data-list-find-all]')) {
      if (!list.querySelector('[data-list-more]')) continue;
      panel.pages.all(list.getAttribute('data-list-pages'));
      grown = true;
    }
    if (grown) panel.rerender();
  };
  target.addEventListener('keydown', onKey, true);
  return () => target.removeEventListener('keydown', onKey, true);
}

// The keys that draw what is not drawn yet: the find, End and Page Down. Gives what removes the
// listeners.
export function drawOnKeys(panel, target) {
  const stops = [drawAllOnFind(panel, target), drawForKeys(panel, target)];
  return () => stops.forEach((stop) => stop());
}
