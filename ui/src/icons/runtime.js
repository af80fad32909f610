/* Zelkor POS line icons: a registry of monochrome drawings on a 24 by 24 grid, published as the
   page-global object VeskIcons with svg (alias html), has and hydrate. A name the registry lacks
   is drawn as the dot. Loaded as a classic script before the bundle.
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

  function svg(name, size) {
    var key = has(name) ? name : 'dot';
    var px = pixels(size);
    return (
      '<svg class="mi mi-' +
      attributeText(name) +
      '" width="' +
      px +
      '" height="' +
      px +
      '" viewBox="0 0 24 24" ' +
      (FILLED[key] ? FILL_PAINT : STROKE_PAINT) +
      ' aria-hidden="true" focusable="false">' +
      DRAWINGS[key] +
      '</svg>'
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

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', function () {
      hydrate();
    });
  } else {
    hydrate();
  }
})();
