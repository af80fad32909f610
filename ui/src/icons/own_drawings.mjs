// Drawings of our own on the 24 by 24 grid, in the registry's conventions (stroked: no fill,
// stroke width 2, round caps and joins; filled: fill only). The food glyphs are simple line
// drawings; "dot" is the fallback drawn for any name the registry lacks. Read by
// tools/build_icons.mjs.

// Each drawing is written one shape per line.
export const OWN_DRAWINGS = {
  // a cup with a handle on a saucer, two wisps of steam
  'cafe-cup': [
    '<path d="M4 10h12v4a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5z"/>',
    '<path d="M16 11h1a3 3 0 0 1 0 6h-1.5"/>',
    '<path d="M2 22h18"/>',
    '<path d="M8 2c-1 1 1 2.5 0 4"/>',
    '<path d="M12 2c-1 1 1 2.5 0 4"/>',
  ].join(''),
  // a serving dome with a knob and a highlight, on a plate and a tray
  cloche: [
    '<path d="M3 18a9 9 0 0 1 18 0"/>',
    '<path d="M2 18h20"/>',
    '<path d="M4 21h16"/>',
    '<circle cx="12" cy="7.5" r="1.5"/>',
    '<path d="M7.5 13.5a5 5 0 0 1 2.5-2.5"/>',
  ].join(''),
  // three chunks of meat on a diagonal skewer
  skewer: [
    '<path d="M2 22 22 2"/>',
    '<rect x="5" y="14" width="5" height="5" rx="1.5"/>',
    '<rect x="9.5" y="9.5" width="5" height="5" rx="1.5"/>',
    '<rect x="14" y="5" width="5" height="5" rx="1.5"/>',
  ].join(''),
  // a sheep's head from the front with curled horns, eyes and a mouth
  'lamb-head': [
    '<path d="M9 9h6l1 6c0 3-2 6-4 6s-4-3-4-6z"/>',
    '<path d="M9 9C9 5.5 4 5 3.5 8.5S6.5 12 7 10"/>',
    '<path d="M15 9c0-3.5 5-4 5.5-.5S17.5 12 17 10"/>',
    '<path d="M10.5 13.5h.01"/>',
    '<path d="M13.5 13.5h.01"/>',
    '<path d="M11 18h2"/>',
  ].join(''),
  // a tapered glass, the juice line, a bent straw
  'juice-glass': [
    '<path d="M6 8h12l-1.6 13.1a1 1 0 0 1-1 .9H8.6a1 1 0 0 1-1-.9z"/>',
    '<path d="M6.6 13h10.8"/>',
    '<path d="m13 8 3-6h2.5"/>',
  ].join(''),
  // the fallback: a filled circle of radius 4 at the centre
  dot: ['<circle cx="12" cy="12" r="4"/>'].join(''),
};

// Painted with a fill in the text colour and no stroke; every other drawing is stroked.
export const FILLED = ['star', 'stop', 'play', 'zap', 'dot'];
