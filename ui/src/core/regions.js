// A region is a part of the page that can be redrawn on its own: `region(key, draw)` wraps the
// markup `draw()` gives (one element; empty markup leaves an empty placeholder) and names it
// with `data-region="key"`. Keys are unique on the page; a list names each row's region after
// the row.
//
// While the page collects its regions (`collectRegions`), a region's markup stands in its
// parent's markup as a short comment, and the region keeps its own markup beside it: the page
// compares each region's own markup with what it drew last and redraws only the regions that
// changed (app/painter.js). Outside a collection, as in a test that reads a view's markup, a
// region gives its whole markup in place. This module knows nothing of the page's elements.

import { raw } from './html.js';

// The comment that stands for a child region in its parent's own markup. Interpolated values are
// escaped, so no text from the server or the cashier can ever form one.
const SLOT_OPEN = '<!--region:';
const SLOT_CLOSE = '-->';
export const SLOT_PATTERN = /<!--region:([^>]*?)-->/;

// The region being drawn, whose children the regions drawn inside it become; null outside a
// collection.
let drawing = null;

// The regions drawn with the values they are made of (`same`), by key: those of the last
// collection, and those of the one under way.
let remembered = new Map();
let remembering = null;

const NOTHING_BOUND = Object.freeze([]);

export const sameValues = (a, b) =>
  a.length === b.length && a.every((value, i) => Object.is(value, b[i]));

const STARTS_WITH_ELEMENT = /^<([a-zA-Z][a-zA-Z0-9-]*)/;

// The region's markup with its name on its one element. Markup that does not start with an
// element (a bare text, another region's slot) gets a wrapper that takes no box of its own.
function named(key, text) {
  const attribute = ` data-region="${key}"`;
  if (text === '') return `<template${attribute}></template>`;
  const start = STARTS_WITH_ELEMENT.exec(text);
  if (!start) return `<div class="region"${attribute}>${text}</div>`;
  return start[0] + attribute + text.slice(start[0].length);
}

// A key goes into an attribute and a comment as it stands when it is a plain name; a key made
// from data (a row's id) is encoded, so that it can close neither.
const PLAIN_KEY = /^[A-Za-z0-9_.:-]+$/;
const safeKey = (key) => {
  const name = String(key);
  return PLAIN_KEY.test(name) ? name : encodeURIComponent(name);
};

// A region node: its key, its own markup (its children as slots), its children by key and the
// objects its handlers hold (`bound`).
function regionNode(key) {
  return { key, own: '', children: new Map(), bound: NOTHING_BOUND };
}

// A key already drawn under the same parent (two rows with one id) makes no second region: its
// markup stays in place in the parent's, without the name, which stays the first one's.
//
// `same`, when given, lists every value the region's markup is made of (the list's answer, the
// flags it reads): while each is the same as at the last collection, the region is taken as it
// was drawn then, without drawing it again. A long list keeps its markup through a toast.
//
// `bound`, when given, lists the objects the region's handlers hold on to (an open dialog's
// draft): the region is drawn and bound anew when one of them is another object, even where its
// markup reads the same, so that no handler writes into a draft that is no longer the dialog's.
export function region(name, draw, options = {}) {
  // A list handed where the options belong would be read as no options at all, and the region
  // would quietly be drawn anew every time.
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`region ${name}: its options are { same, bound }`);
  }
  const { same = null, bound = null } = options;
  const key = safeKey(name);
  const parent = drawing;
  if (parent === null) return raw(named(key, String(draw() ?? '')));
  if (parent.children.has(key)) return raw(String(draw() ?? ''));
  const known = same === null ? undefined : remembered.get(key);
  let node;
  if (known && sameValues(known.same, same)) {
    node = known.node;
  } else {
    node = regionNode(key);
    drawing = node;
    try {
      node.own = named(key, String(draw() ?? ''));
    } finally {
      drawing = parent;
    }
  }
  if (same !== null) remembering?.set(key, { same, node });
  if (bound !== null) node.bound = bound;
  parent.children.set(key, node);
  return raw(SLOT_OPEN + key + SLOT_CLOSE);
}

// Draws the page's markup with its regions kept apart: gives the root node (`key` is the root's
// name), whose own markup is what `draw()` gave.
export function collectRegions(key, draw) {
  const outer = drawing;
  const root = regionNode(key);
  drawing = root;
  remembering = new Map();
  try {
    root.own = String(draw() ?? '');
    remembered = remembering;
  } finally {
    drawing = outer;
    remembering = null;
  }
  return root;
}

// One region drawn by itself, outside any collection (a toast taken away): its node, whose
// regions inside, if any, stay in place in its markup.
export function loneRegion(name, draw) {
  const node = regionNode(safeKey(name));
  const outer = drawing;
  drawing = null;
  try {
    node.own = named(node.key, String(draw() ?? ''));
  } finally {
    drawing = outer;
  }
  return node;
}

// A node's whole markup, each slot filled with its child's whole markup. A slot whose region
// was drawn but left out of the markup simply has no child; a child left out is not drawn.
export function fullMarkup(node) {
  if (node.children.size === 0) return node.own;
  const parts = node.own.split(new RegExp(SLOT_PATTERN.source, 'g'));
  let out = parts[0];
  for (let i = 1; i < parts.length; i += 2) {
    const child = node.children.get(parts[i]);
    out += (child ? fullMarkup(child) : '') + parts[i + 1];
  }
  return out;
}
