// How a long list drawn a page at a time (list_pages.js) follows the cashier's scroll: each
// marker of items not drawn is made as high as those items would be, so the scroll bar spans the
// whole list; what comes into view of a marker is drawn, and the place the cashier was looking at
// stays where it was.
//
// What comes near a marker's top continues the pages drawn above it. A place the cashier reached
// deep inside a marker (the scroll bar dragged) is drawn as the list's window, which takes the
// place of the one drawn before; what comes near the window's top from above is drawn onto it.
// Where the scroll stood at the end, it is put back at the end after the draw, so a drag to the
// bottom shows the last item whatever the drawn items' real height. End (outside a field) draws
// the list's last pages and goes to the end at once, without the engine's animated scroll, whose
// goal would no longer be the end once a page is drawn on its way, and Home goes to the top at
// once for the same reason; Page Down draws what its page will reach, then moves it at once.
//
// The sizes are estimates from the rows drawn; a draw keeps the item at the top of the view
// where it was. Main thread only; the markers watched are kept here until drawn over.

import { requestRender } from './dom.js';

// How far ahead of the screen (or of the list's own scroll box) the next page is drawn: half a
// screen, so that scrolling at a cashier's pace never reaches the marker before its page, while
// the first page alone fills the screen and its margin.
const AHEAD_SHARE = 0.5;
const AHEAD = '50% 0px';

// The pages drawn at the end by End: more than a screen of the longest items.
const TAIL_PAGES = 2;

const ITEMS =
  ':scope > :not(.list-page):not(.list-more):not(template), ' +
  '.list-page > :not(.list-page):not(.list-more):not(template)';

// The markers watched, each with its observer and what stops its scroll listener. A marker leaves
// when it is drawn over, and one that a redraw took off the page (another view, a new search) is
// let go at the next binding: a marker no longer on the page never fires, and its observer would
// keep it and its list alive.
const watched = new Set();

export function releaseGoneMarkers() {
  for (const watch of watched) {
    if (watch.marker.isConnected) continue;
    watch.observer.disconnect();
    watch.stop();
    watched.delete(watch);
  }
}

const numberOf = (element, name) => Math.max(0, Number(element.getAttribute(name)) || 0);

function columnsOf(list) {
  const style = getComputedStyle(list);
  if (!style.display.includes('grid')) return 1;
  return Math.max(1, style.gridTemplateColumns.split(' ').filter(Boolean).length);
}

// The list's scroller: its own box, or the page's.
function scrollerOf(list) {
  return list.hasAttribute('data-list-scrolls') ? list : document.scrollingElement;
}

function viewOf(list) {
  if (list.hasAttribute('data-list-scrolls')) return list.getBoundingClientRect();
  return { top: 0, bottom: window.innerHeight };
}

const listNamed = (name) => document.querySelector(`[data-list-pages="${CSS.escape(name)}"]`);

const atEnd = (scroller) => scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2;

// The list's shape as drawn: its columns, the height of one row with its gap (the head's height
// over its rows), and its drawn items with the index each stands for, when each item is one
// element (a list that groups its items under titles gives no index).
function shapeOf(list, spans) {
  const columns = columnsOf(list);
  const gap = parseFloat(getComputedStyle(list).rowGap) || 0;
  const elements = [...list.querySelectorAll(ITEMS)];
  const headCount = Math.min(spans.items, spans.head * spans.size);
  const windowCount = Math.max(
    0,
    Math.min(spans.items, spans.to * spans.size) - spans.from * spans.size,
  );
  const index =
    elements.length === headCount + windowCount
      ? (n) => (n < headCount ? n : spans.from * spans.size + (n - headCount))
      : null;
  const headEnd = list.querySelector('[data-list-more]');
  let pitch = 0;
  if (headCount > 0 && elements.length > 0 && headEnd) {
    const top = elements[0].getBoundingClientRect().top;
    pitch = (headEnd.getBoundingClientRect().top - top) / Math.ceil(headCount / columns);
  }
  return { columns, gap, pitch, elements, index };
}

// Gives the marker the height of the rows it stands for, as the list's rows are laid out now; the
// list's next draw draws its markers so (ListPages.markerHeight).
function sizeMarker(panel, list, marker, shape) {
  const name = list.getAttribute('data-list-pages');
  panel.pages.measured(name, shape);
  const count = numberOf(marker, 'data-list-to') - numberOf(marker, 'data-list-from');
  const height = panel.pages.markerHeight(name, count);
  if (height > 0) marker.style.height = `${height}px`;
}

// The drawn item at the top of the view, by its index and position, to hold in place.
function anchorOf(list, shape) {
  if (!shape.index) return null;
  const top = viewOf(list).top;
  for (let n = 0; n < shape.elements.length; n += 1) {
    const box = shape.elements[n].getBoundingClientRect();
    if (box.bottom > top) return { index: shape.index(n), top: box.top };
  }
  return null;
}

// Redraws the page for what `change` recorded, keeping the view on the same item, or at the end
// where it stood there.
function redraw(panel, root, drawnList, change) {
  const name = drawnList.getAttribute('data-list-pages');
  // Only a view moved to the end is kept there: one that shows the whole page stays at its top.
  const scrolled = scrollerOf(drawnList);
  const ending = scrolled.scrollTop > 0 && atEnd(scrolled);
  const before = panel.pages.drawnSpans.get(name);
  const anchor = before ? anchorOf(drawnList, shapeOf(drawnList, before)) : null;
  change();
  requestRender(root);
  // A list in a region drawn anew (its scroll box kept by the page) is found again.
  const list = listNamed(name);
  if (!list) return;
  const scroller = scrollerOf(list);
  if (ending) {
    scroller.scrollTop = scroller.scrollHeight;
    return;
  }
  const after = panel.pages.drawnSpans.get(name);
  if (!anchor || !after) return;
  const shape = shapeOf(list, after);
  if (!shape.index) return;
  const n = shape.elements.findIndex((_, i) => shape.index(i) === anchor.index);
  if (n < 0) return;
  const moved = shape.elements[n].getBoundingClientRect().top - anchor.top;
  if (Math.abs(moved) >= 1) scroller.scrollTop += moved;
}

// What the view (with its margin ahead) reaches of the marker, in pages: null when nothing.
function reached(list, marker, shape, spans) {
  const view = viewOf(list);
  const ahead = (view.bottom - view.top) * AHEAD_SHARE;
  const box = marker.getBoundingClientRect();
  const top = Math.max(view.top - ahead, box.top);
  const bottom = Math.min(view.bottom + ahead, box.bottom);
  if (bottom <= top || !(shape.pitch > 0)) return null;
  const from = numberOf(marker, 'data-list-from');
  const to = numberOf(marker, 'data-list-to');
  const at = (y) => from + Math.floor((y - box.top) / shape.pitch) * shape.columns;
  const first = Math.min(to - 1, Math.max(from, at(top)));
  const last = Math.min(to, Math.max(first + 1, at(bottom) + shape.columns));
  const seen = Math.min(to - 1, Math.max(from, at(Math.max(view.top, box.top))));
  return {
    first: Math.floor(first / spans.size),
    // the first page the view itself shows, where a jump starts its window
    seen: Math.floor(seen / spans.size),
    last: Math.ceil(last / spans.size),
    start: Math.floor(from / spans.size),
    end: Math.ceil(to / spans.size),
    beforeWindow: to < spans.items,
  };
}

// Draws what the view reached of the marker: what continues the pages drawn above it, the
// window grown upward when the view reached the marker's end above the window, else the pages
// reached as the window.
function drawReached(panel, root, list, marker) {
  const name = list.getAttribute('data-list-pages');
  const spans = panel.pages.drawnSpans.get(name);
  if (!spans || !marker.isConnected) return;
  const shape = shapeOf(list, spans);
  const at = reached(list, marker, shape, spans);
  if (!at) return;
  const pages = panel.pages;
  const windowed = spans.from < spans.to;
  let change = null;
  if (at.first <= at.start && at.start === spans.head) {
    change = () => pages.more(name, at.last - spans.head);
  } else if (at.first <= at.start && windowed) {
    change = () => pages.show(name, spans.from, at.last);
  } else if (at.beforeWindow && at.last >= at.end) {
    change = () => pages.show(name, at.first, spans.to, true);
  } else if (at.seen !== spans.from || at.last !== spans.to) {
    change = () => pages.show(name, at.seen, at.last);
  }
  if (change) redraw(panel, root, list, change);
}

// Sizes the marker and draws what the view reaches of it as it comes into view (as it is first
// watched too) and at each scroll while it is in reach: a draw puts new markers in the place of
// those it reached, which are watched in turn.
export function watchMarker(panel, root, marker) {
  const list = marker.closest('[data-list-pages]');
  if (!list) return;
  const spans = panel.pages.drawnSpans.get(list.getAttribute('data-list-pages'));
  if (spans) sizeMarker(panel, list, marker, shapeOf(list, spans));
  const box = list.hasAttribute('data-list-scrolls') ? list : null;
  const scrolls = box ?? window;
  let following = false;
  const onScroll = () => drawReached(panel, root, list, marker);
  const stop = () => {
    if (following) scrolls.removeEventListener('scroll', onScroll);
    following = false;
  };
  const observer = new IntersectionObserver(
    (entries) => {
      if (!entries.some((entry) => entry.isIntersecting)) {
        stop();
        return;
      }
      drawReached(panel, root, list, marker);
      if (!marker.isConnected || following) return;
      following = true;
      scrolls.addEventListener('scroll', onScroll, { passive: true });
    },
    { root: box, rootMargin: AHEAD },
  );
  watched.add({ marker, observer, stop });
  observer.observe(marker);
}

const EDITABLE = 'input, textarea, select, [contenteditable]';
const MODAL = '.modal-backdrop';

// Page Down: the items the view will reach, a screen on and its margin ahead, are drawn before the
// view moves, so that pages pressed in quick succession never go past items not drawn.
function drawForPageDown(panel, list) {
  const name = list.getAttribute('data-list-pages');
  const spans = panel.pages.drawnSpans.get(name);
  if (!spans) return;
  const shape = shapeOf(list, spans);
  if (!(shape.pitch > 0)) return;
  const view = viewOf(list);
  const limit = view.bottom + (view.bottom - view.top) * (1 + AHEAD_SHARE);
  for (const marker of list.querySelectorAll('[data-list-more]')) {
    const top = marker.getBoundingClientRect().top;
    if (top < view.top || top > limit) continue;
    const from = numberOf(marker, 'data-list-from');
    const to = numberOf(marker, 'data-list-to');
    const reach = from + Math.ceil((limit - top) / shape.pitch) * shape.columns;
    const last = Math.ceil(Math.min(to, reach) / spans.size);
    const start = Math.floor(from / spans.size);
    const pages = panel.pages;
    if (start === spans.head) redraw(panel, list, list, () => pages.more(name, last - start));
    else if (start === spans.to)
      redraw(panel, list, list, () => pages.show(name, spans.from, last));
    return;
  }
}

// End (or Ctrl+End) outside a field: the last pages of the list are drawn and the view goes to
// the end at once.
function drawForEnd(panel, list, event) {
  const name = list.getAttribute('data-list-pages');
  const spans = panel.pages.drawnSpans.get(name);
  const pages = spans ? Math.ceil(spans.items / spans.size) : 0;
  if (spans && spans.to < pages && spans.head < pages) {
    panel.pages.show(name, Math.max(0, pages - TAIL_PAGES), pages);
    requestRender(list);
  }
  const drawn = listNamed(name);
  if (!drawn) return;
  event.preventDefault();
  const scroller = scrollerOf(drawn);
  scroller.scrollTop = scroller.scrollHeight;
}

// Home (or Ctrl+Home) outside a field: the view goes to the list's top at once, where its first
// pages are always drawn. The engine's animated scroll would be cut short by the first draw on its
// way up, which keeps the item in view where it stands, and would stop there.
function goToTop(panel, list, event) {
  event.preventDefault();
  scrollerOf(list).scrollTop = 0;
}

// Page Down's step, the engine's own: seven eighths of the view.
const PAGE_STEP = 0.875;
// The scrollers each Page Down has moved, so that lists sharing one move it once.
const pagedBy = new WeakMap();

// Page Down outside a field: what the view will reach is drawn, then the view moves a page at
// once. The engine's animated scroll would add each press to a goal that runs ahead of the view
// while presses come faster than it moves, past the items drawn for the view where it stood.
function pageDown(panel, list, event) {
  drawForPageDown(panel, list);
  const drawn = listNamed(list.getAttribute('data-list-pages')) ?? list;
  const scroller = scrollerOf(drawn);
  event.preventDefault();
  const moved = pagedBy.get(event) ?? new Set();
  pagedBy.set(event, moved);
  if (moved.has(scroller)) return;
  moved.add(scroller);
  const view = viewOf(drawn);
  scroller.scrollTop += Math.max(1, Math.round((view.bottom - view.top) * PAGE_STEP));
}

const KEYS = { End: drawForEnd, Home: goToTop, PageDown: pageDown };

// End, Home and Page Down outside a field, for each list that scrolls with the page, or the list whose
// own box holds the focus. Gives what removes the listener.
export function drawForKeys(panel, target) {
  const onKey = (event) => {
    const draw = KEYS[event.key];
    if (!draw || event.altKey || event.shiftKey || event.defaultPrevented) return;
    const focus = event.target instanceof Element ? event.target : null;
    if (focus?.closest(EDITABLE) || target.querySelector(MODAL)) return;
    for (const list of target.querySelectorAll('[data-list-pages]')) {
      if (list.hasAttribute('data-list-scrolls') && !list.contains(focus)) continue;
      draw(panel, list, event);
    }
  };
  target.addEventListener('keydown', onKey, true);
  return () => target.removeEventListener('keydown', onKey, true);
}
