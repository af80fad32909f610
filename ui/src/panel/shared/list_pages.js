// The panel's long lists (the open order cards, the inventory's stock items, the product
// picker's rows) are drawn a page at a time: the first page of items at once, then one more
// page whenever the cashier comes near the end of what is drawn (scrolling, or Tab from the last
// control drawn). The engine styles and lays out every element it is given, whether on the
// screen or not, so a list of hundreds drawn whole costs a tab opened or a letter typed a second
// or more; a page or two is all the screen shows.
//
// How the markup is built: the first page's items stand in the list itself, followed by page 1's
// region; each page's region holds its items followed by the next page's region, and a page not
// yet drawn is a bare marker (`data-list-more`) in its place. Drawing one more page replaces
// that marker alone: what is drawn above it stays as it is, with its scroll, focus and handlers.
// A page's wrapper takes no box of its own (`list-page`), so the items stay in the list's own
// grid, in their order for the keyboard.
//
// `ListPages` is the panel's count of pages drawn per list, kept across redraws (a refresh, a
// new order or a settled one keep the cashier's place) and dropped when the panel shows another
// view, which starts at its top. Main thread only; owned by the panel controller.

import { html, raw } from '../../core/html.js';
import { region } from '../../core/regions.js';
import { listOf } from '../../core/values.js';
import { each, requestRender } from './dom.js';

export class ListPages {
  constructor() {
    // list name -> pages drawn beyond the first; a list not named here shows its first page.
    this.extra = new Map();
  }

  // How many of the list's items are drawn, pages of `size`.
  count(name, size) {
    const extra = this.extra.get(name) ?? 0;
    return extra === Infinity ? Infinity : size * (1 + extra);
  }

  more(name) {
    this.extra.set(name, (this.extra.get(name) ?? 0) + 1);
  }

  all(name) {
    this.extra.set(name, Infinity);
  }

  reset(name = null) {
    if (name === null) this.extra.clear();
    else this.extra.delete(name);
  }
}

const pageKey = (name, index) => `${name}:page:${index}`;

// The marker standing for the pages not yet drawn. It spans the list's grid, so it is met at the
// end whatever the number of columns.
const moreMarker = (name) =>
  html`<div class="list-more" data-list-more="${name}" aria-hidden="true"></div>`;

// Page `index` of the list (1 and up) as its region: its items and the next page, or the marker.
function pageRegion(list, index) {
  const { name, items, size, shown, drawItems } = list;
  const from = index * size;
  return region(pageKey(name, index), () => {
    if (from >= shown) return moreMarker(name);
    const to = Math.min(items.length, from + size);
    const next = to < items.length ? pageRegion(list, index + 1) : null;
    return html`<div class="list-page">${drawItems(from, to)}${next}</div>`;
  });
}

// The items of a long list, page by page: the markup of the first page followed by the regions of
// the rest. `drawItems(from, to)` gives the markup of the items in [from, to). The pages are
// drawn again at each collection: a region around the list that keeps its markup while nothing
// changed (its `same`) names `pages.count(name, size)` among its values. The list's element
// carries `listAttributes(name)`.
export function pagedItems(pages, { name, items, size, drawItems }) {
  const all = listOf(items);
  const shown = pages.count(name, size);
  const list = { name, items: all, size, shown, drawItems };
  const first = drawItems(0, Math.min(all.length, size));
  return html`${first}${all.length > size ? pageRegion(list, 1) : null}`;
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

// How far ahead of the screen (or of the list's own scroll box) the next page is drawn: half a
// screen, so that scrolling at a cashier's pace never reaches the marker before its page, while
// the first page alone fills the screen and its margin.
const AHEAD = '50% 0px';

// The next page is drawn once the marker comes within half a screen of the visible part of the
// list. Each marker is watched once: its page, drawn in its place, brings the next marker.
function watchMarker(panel, root, marker) {
  const list = marker.closest('[data-list-pages]');
  const name = marker.getAttribute('data-list-more');
  const box = list?.hasAttribute('data-list-scrolls') ? list : null;
  const observer = new IntersectionObserver(
    (entries) => {
      if (!entries.some((entry) => entry.isIntersecting)) return;
      observer.disconnect();
      if (!marker.isConnected) return;
      panel.pages.more(name);
      requestRender(root);
    },
    { root: box, rootMargin: AHEAD },
  );
  observer.observe(marker);
}

// Tab from the last control drawn draws the next page first, so that the focus moves on into it
// (the key's own move runs after this handler) and never leaves the list early.
function drawOnTab(panel, root, list) {
  list.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.shiftKey || event.altKey || event.ctrlKey) return;
    if (!list.querySelector('[data-list-more]')) return;
    const controls = list.querySelectorAll(FOCUSABLE);
    if (controls.length > 0 && controls[controls.length - 1] !== event.target) return;
    panel.pages.more(list.getAttribute('data-list-pages'));
    requestRender(root);
  });
}

// Binds the paged lists drawn anew: their markers and their keyboard.
export function bindListPages(panel, root) {
  if (typeof IntersectionObserver === 'function') {
    each(root, '[data-list-more]', (marker) => watchMarker(panel, root, marker));
  }
  each(root, '[data-list-pages]', (list) => drawOnTab(panel, root, list));
}

// A card not drawn cannot be found by the browser's find (Ctrl+F). The lists with a search of
// their own (the inventory, the product picker) leave finding to it; a list without one (the
// open order cards) is drawn whole as the find opens, before the browser looks, and stays so
// until the panel shows another view. Gives what removes the listener.
export function drawAllOnFind(panel, target) {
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
