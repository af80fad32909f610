// Icon markup from the icon script (the page-global `VeskIcons`, loaded before the bundle).
// A name the script lacks is drawn as its "dot"; without the script there is no markup at all.

function iconScript() {
  const icons = globalThis.VeskIcons;
  return icons && typeof icons.svg === 'function' && typeof icons.has === 'function' ? icons : null;
}

// The icon's SVG markup as text; pass it into `html` through `raw`.
export function icon(name, size = 18) {
  const icons = iconScript();
  if (!icons) return '';
  return icons.has(name) ? icons.svg(name, size) : icons.svg('dot', size);
}

// Fills the data-icon placeholders below `root` (the whole page without one).
export function hydrateIcons(root) {
  const icons = iconScript();
  if (icons && typeof icons.hydrate === 'function') icons.hydrate(root);
}
