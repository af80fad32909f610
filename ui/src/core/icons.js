// Icon markup from the icon script (the page-global `VeskIcons`, loaded before the bundle).
// A name the script lacks is drawn as its "dot"; without the script there is no markup at all.
// The markup draws by reference to the script's symbol set in this page (`<use href="#mi-…">`):
// copied into another document it would draw nothing.

import { raw } from './html.js';

function iconScript() {
  const icons = globalThis.VeskIcons;
  return icons && typeof icons.svg === 'function' && typeof icons.has === 'function' ? icons : null;
}

// Ready markup by name and size: long lists draw the same few icons on every row. Nothing is
// kept while the icon script is missing, so its icons show once it is there, and only a bounded
// set of names is kept.
const drawn = new Map();
const MAX_KEPT = 512;

// The icon's SVG as markup, ready to go into `html`.
export function icon(name, size = 18) {
  const key = `${name}/${size}`;
  const kept = drawn.get(key);
  if (kept !== undefined) return kept;
  const icons = iconScript();
  if (!icons) return raw('');
  const markup = raw(icons.has(name) ? icons.svg(name, size) : icons.svg('dot', size));
  if (drawn.size < MAX_KEPT) drawn.set(key, markup);
  return markup;
}

// Fills the data-icon placeholders below `root` (the whole page without one).
export function hydrateIcons(root) {
  const icons = iconScript();
  if (icons && typeof icons.hydrate === 'function') icons.hydrate(root);
}
