/* Zelkor POS line icons: a registry of monochrome drawings on a 24 by 24 grid, published as the
   page-global object VeskIcons with svg (alias html), has and hydrate. Each drawing is in the
   page once, as a <symbol id="mi-NAME"> with its paint in one hidden symbol set at the start of
   the body; an icon is a small <svg> that draws its symbol by reference (<use href="#mi-NAME">),
   so a long list carries a few dozen bytes per icon instead of a copy of the drawing. The paint
   is the text colour (currentColor), which reaches the drawing through <use>. A name the
   registry lacks is drawn as the dot. Each drawing is also a custom property of the page's root,
   --mi-NAME, an image a stylesheet paints in the text colour as a mask, so a decorative icon can
   come from the stylesheet with no markup at all. Loaded as a classic script before the bundle.
   Stroked drawings follow the Lucide icon set (ISC licence, https://lucide.dev); the food glyphs
   cafe-cup, cloche, skewer, lamb-head and juice-glass are our own.
   Written by tools/build_icons.mjs, which fills in the two tables below. */
(function () {
  'use strict';

  // Icon name -> the inner SVG markup of its drawing.
  var DRAWINGS = /*@DRAWINGS@*/ {};
  // Names painted with a fill instead of a stroke.
  var FILLED = /*@FILLED@*/ {};

  var STROKE_PAINT =
    'fill="none" stroke="currentColor" stroke-width="2" ' +
    'stroke-linecap="round" stroke-linejoin="round"';
  var FILL_PAINT = 'fill="currentColor" stroke="none"';

  function has(name) {
    return typeof name === 'string' && Object.prototype.hasOwnProperty.call(DRAWINGS, name);
  }

  // The requested name goes into the class attribute as it was asked for, so it is escaped.
  function attributeText(value) {
    return String(value)
      .replace(/&/g, '&amp;')
      .replace(/"/g, '&quot;')
      .replace(/'/g, '&#39;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;');
  }

  // Whole pixels from the leading digits of the size's text; none or 0 gives 20.
  function pixels(size) {
    var digits = /^\d+/.exec(String(size));
    var n = digits ? parseInt(digits[0], 10) : 0;
    return n > 0 ? n : 20;
  }

  var SVG_NS = 'http://www.w3.org/2000/svg';
  var SET_ID = 'mi-symbols';

  // The symbol a name draws: its own, or the dot's.
  function symbolId(name) {
    return 'mi-' + (has(name) ? name : 'dot');
  }

  // Every drawing as a symbol with its paint, in the registry's order.
  function symbolsMarkup() {
    var names = Object.keys(DRAWINGS);
    var out = '';
    for (var i = 0; i < names.length; i++) {
      var name = names[i];
      out +=
        '<symbol id="mi-' +
        name +
        '" viewBox="0 0 24 24" ' +
        (FILLED[name] ? FILL_PAINT : STROKE_PAINT) +
        '>' +
        DRAWINGS[name] +
        '</symbol>';
    }
    return out;
  }

  // The symbol set in the page, or null while there is no body to hold it.
  var symbolSet = null;

  // Puts the symbol set at the start of the body unless it is there: once as the page loads,
  // and again should anything have taken it away (the page's own root, which every render
  // rewrites, never holds it). Its style is set through the object model, which the page's
  // policy allows, not as an inline attribute.
  function placeSymbols() {
    if (symbolSet !== null && symbolSet.isConnected) return symbolSet;
    var doc = typeof document === 'undefined' ? null : document;
    if (!doc || !doc.body) return null;
    var found = doc.getElementById(SET_ID);
    if (found) {
      symbolSet = found;
      return found;
    }
    var set = doc.createElementNS(SVG_NS, 'svg');
    set.setAttribute('id', SET_ID);
    set.setAttribute('aria-hidden', 'true');
    set.setAttribute('focusable', 'false');
    set.style.display = 'none';
    set.innerHTML = symbolsMarkup();
    doc.body.insertBefore(set, doc.body.firstChild);
    symbolSet = set;
    return set;
  }

  // Every drawing as an image on the page's root (--mi-NAME): the drawing in black, which a mask
  // keeps the shape of. Set through the object model once, as the symbol set is.
  function publishMasks() {
    var doc = typeof document === 'undefined' ? null : document;
    if (!doc || !doc.documentElement) return;
    var style = doc.documentElement.style;
    var names = Object.keys(DRAWINGS);
    for (var i = 0; i < names.length; i++) {
      var name = names[i];
      var paint = FILLED[name] ? FILL_PAINT : STROKE_PAINT;
      var drawing = (
        '<svg xmlns="' +
        SVG_NS +
        '" viewBox="0 0 24 24" ' +
        paint +
        '>' +
        DRAWINGS[name] +
        '</svg>'
      ).replace(/currentColor/g, 'black');
      var image = 'url("data:image/svg+xml,' + encodeURIComponent(drawing) + '")';
      style.setProperty('--mi-' + name, image);
    }
  }

  function svg(name, size) {
    placeSymbols();
    var px = pixels(size);
    return (
      '<svg class="mi mi-' +
      attributeText(name) +
      '" width="' +
      px +
      '" height="' +
      px +
      '" aria-hidden="true" focusable="false"><use href="#' +
      symbolId(name) +
      '"/></svg>'
    );
  }

  // Fills every data-icon placeholder below root (the whole document without one) once; the
  // root itself is not examined, and a placeholder marked ready keeps its icon.
  function hydrate(root) {
    var scope = root || document;
    if (!scope || typeof scope.querySelectorAll !== 'function') return;
    var nodes = scope.querySelectorAll('[data-icon]');
    for (var i = 0; i < nodes.length; i++) {
      var node = nodes[i];
      if (node.getAttribute('data-icon-ready') === '1') continue;
      var size = node.getAttribute('data-icon-size');
      node.innerHTML = svg(node.getAttribute('data-icon'), size === null ? 20 : size);
      node.setAttribute('data-icon-ready', '1');
    }
  }

  window.VeskIcons = { svg: svg, html: svg, has: has, hydrate: hydrate };
  publishMasks();

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', function () {
      placeSymbols();
      hydrate();
    });
  } else {
    placeSymbols();
    hydrate();
  }
})();
