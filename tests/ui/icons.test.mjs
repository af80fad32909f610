// The icon script as the generator writes it, run in a small stand-in page (vm): one symbol set
// in the page, icons that draw their symbol by reference; and the generator's refusals.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, '../../ui');
const tool = path.join(uiDir, 'tools/build_icons.mjs');

// The registry's 186 names.
const NAMES = "pin, location, phone, compass, globe, map, house, coffee, star, crown, sparkles, scissors, hand, droplet, gem, medal, award, badge-check, utensils, chair, smoke, camera, flag, message-circle, scale, mail, file-text, building-2, send, burger, gamepad, film, pool, cart, kiosk, cookie, fish, ice-cream, juice, juice-icecream, pizza, flame, soup, skewer, lamb-head, cafe-cup, cloche, juice-glass, car, motorcycle, walker, check, check-check, bell, plus, minus, close, layout-grid, chevron-up, chevron-left, chevron-right, chevron-down, calendar, clock, wallet, refresh, warning, stop, play, pause, hourglass, volume, volume-off, arrow-return, moon, sun, cube-3d, arrow-straight, turn-left, turn-right, turn-slight-left, turn-slight-right, turn-uturn, roundabout, merge, ramp, fork, end-of-road, download, cloud-upload, zap, package, broom, clipboard, users, user, truck, settings, dot, search, pencil, info, circle-help, tag, store, wind, log-in, log-out, shield, key, receipt, copy, eye, eye-off, expand, lock, banknote, history, ticket, life-buoy, dashboard, check-circle, alert-circle, user-plus, smartphone, monitor, repeat, stethoscope, toothbrush, test-tube, activity, glasses, scan, apple, languages, graduation-cap, palette, leaf, flower-2, cooking-pot, drafting-compass, calculator, fuel, hard-hat, bug, dumbbell, bed-double, ear, pill, school, hammer, hexagon, wrench, cake, candy, armchair, spray-can, newspaper, columns-2, align-center, rows-3, baby, car-front, book-open, bus, bike, warehouse, key-round, paw-print, party-popper, gift, utensils-crossed, printer, qr-code, factory, chart-column, chart-line, trending-up, credit-card, video, shopping-bag, filter, file-spreadsheet, arrow-left, cloud-off, ban".split(', ');
const FILLED = ['star', 'stop', 'play', 'zap', 'dot'];
const DOT = '<circle cx="12" cy="12" r="4"/>';

function generate(sourceDir, output) {
  return spawnSync(process.execPath, [tool, sourceDir, output], { encoding: 'utf8' });
}

class FakeElement {
  constructor(attrs) {
    this.attrs = new Map(Object.entries(attrs));
    this.innerHTML = '';
    this.style = {};
    this.isConnected = false;
  }
  getAttribute(name) {
    return this.attrs.has(name) ? this.attrs.get(name) : null;
  }
  setAttribute(name, value) {
    this.attrs.set(name, String(value));
  }
}

// A stand-in document: its body records what is put into it, and it finds an element by id
// among those; `loading` says whether the script runs before the body exists.
function fakeDocument(placeholders, loading) {
  const ready = [];
  const body = {
    children: [],
    get firstChild() {
      return this.children[0] ?? null;
    },
    insertBefore(node, before) {
      const at = before === null ? this.children.length : this.children.indexOf(before);
      assert.ok(at >= 0);
      this.children.splice(at, 0, node);
      node.isConnected = true;
    },
  };
  const document = {
    readyState: loading ? 'loading' : 'complete',
    body: loading ? null : body,
    addEventListener: (type, fn) =>
      ready.push([
        type,
        () => {
          document.body = body;
          document.readyState = 'interactive';
          fn();
        },
      ]),
    querySelectorAll: (selector) => {
      assert.equal(selector, '[data-icon]');
      return placeholders;
    },
    getElementById: (id) => body.children.find((node) => node.getAttribute('id') === id) ?? null,
    createElementNS: (ns, tag) => {
      assert.equal(ns, 'http://www.w3.org/2000/svg');
      assert.equal(tag, 'svg');
      return new FakeElement({});
    },
  };
  return { document, body, ready };
}

// Runs the script in a page whose document is still loading, as the page loads it (or, with
// `loading` false, in one whose body is already there).
function runScript(source, placeholders = [], loading = true) {
  const { document, body, ready } = fakeDocument(placeholders, loading);
  const window = {};
  vm.runInNewContext(source, { window, document });
  return { icons: window.VeskIcons, ready, body };
}

// The symbols in the set's markup, by name: {paint, drawing}.
function symbolsOf(set) {
  const symbols = new Map();
  const pattern = /<symbol id="mi-([^"]+)" viewBox="0 0 24 24" ([^>]*)>(.*?)<\/symbol>/g;
  let consumed = 0;
  for (const [whole, name, paint, drawing] of set.innerHTML.matchAll(pattern)) {
    assert.ok(!symbols.has(name), `symbol ${name} given twice`);
    symbols.set(name, { paint, drawing });
    consumed += whole.length;
  }
  assert.equal(consumed, set.innerHTML.length, 'the set holds symbols only');
  return symbols;
}

const STROKE_PAINT = 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"';
const FILL_PAINT = 'fill="currentColor" stroke="none"';

let script;
let workDir;
before(() => {
  workDir = mkdtempSync(path.join(tmpdir(), 'zelkor-icons-'));
  const out = path.join(workDir, 'vesk-icons.js');
  const run = generate(path.join(uiDir, 'src/icons'), out);
  assert.equal(run.status, 0, run.stderr);
  script = readFileSync(out, 'utf8');
  process.on('exit', () => rmSync(workDir, { recursive: true, force: true }));
});

// The markup of an icon drawn by reference.
const iconMarkup = (cls, px, symbol) =>
  `<svg class="mi mi-${cls}" width="${px}" height="${px}" aria-hidden="true" focusable="false"><use href="#mi-${symbol}"/></svg>`;

test('the page holds each of the 186 drawings once, as a symbol with its own plain drawing and paint', () => {
  const { icons, ready, body } = runScript(script);
  assert.equal(NAMES.length, 186);
  assert.equal(body.children.length, 0, 'nothing before the body exists');
  ready[0][1]();
  icons.svg('check', 16);
  assert.equal(body.children.length, 1, 'one symbol set, however many icons are drawn');
  const [set] = body.children;
  assert.equal(set.getAttribute('id'), 'mi-symbols');
  assert.equal(set.getAttribute('aria-hidden'), 'true');
  assert.equal(set.style.display, 'none');
  const symbols = symbolsOf(set);
  const table = vm.runInNewContext(`(${/var DRAWINGS = (\{[\s\S]*?\n  \});/.exec(script)[1]})`);
  assert.deepEqual(Object.keys(table).sort(), [...NAMES].sort());
  assert.deepEqual([...symbols.keys()].sort(), [...NAMES].sort());
  const seen = new Map();
  for (const name of NAMES) {
    assert.ok(icons.has(name), name);
    const { paint, drawing } = symbols.get(name);
    assert.equal(paint, FILLED.includes(name) ? FILL_PAINT : STROKE_PAINT, name);
    assert.ok(!/<svg|<!--|\n|class=|xmlns/.test(drawing), `${name}: ${drawing}`);
    assert.match(drawing, /^(<(path|circle|rect|line|polyline|polygon|ellipse) [^<>]*\/>)+$/, name);
    if (name !== 'dot') assert.notEqual(drawing, DOT, name);
    // Two names share a drawing only by mistake.
    assert.ok(!seen.has(drawing), `${name} draws like ${seen.get(drawing)}`);
    seen.set(drawing, name);
  }
  assert.equal(symbols.get('dot').drawing, DOT);
});

test('svg: a reference to its symbol, class of the requested name, size from leading digits', () => {
  const { icons, body } = runScript(script, [], false);
  assert.equal(body.children.length, 1, 'the set is placed as the script runs in a loaded page');
  assert.equal(icons.svg('check', 16), iconMarkup('check', 16, 'check'));
  for (const name of FILLED) assert.equal(icons.svg(name, 14), iconMarkup(name, 14, name));
  // Unknown names draw the dot but keep their own class.
  for (const name of ['arrow-right', 'navigation', 'toString', '__proto__', 'constructor']) {
    assert.equal(icons.has(name), false, name);
    assert.equal(icons.svg(name, 16), iconMarkup(name, 16, 'dot'));
  }
  assert.equal(icons.has('arrow-left'), true);
  const sizes = [[16, '16'], ['16px', '16'], [0, '20'], ['', '20'], [undefined, '20'], ['abc', '20'],
                 [12.7, '12'], [' 16', '20'], [28, '28']];
  for (const [size, px] of sizes) {
    assert.equal(icons.svg('plus', size), iconMarkup('plus', px, 'plus'), String(size));
  }
  // A hostile name stays inside the class attribute and draws the dot.
  assert.equal(icons.svg(`x" onload="alert(1)'><img src=x>`, 16),
               iconMarkup('x&quot; onload=&quot;alert(1)&#39;&gt;&lt;img src=x&gt;', 16, 'dot'));
  assert.equal(icons.html, icons.svg);
  // A set taken out of the page is put back by the next icon, one set at a time.
  body.children[0].isConnected = false;
  body.children.length = 0;
  icons.svg('bell', 18);
  icons.svg('lock', 18);
  assert.equal(body.children.length, 1);
  assert.equal(symbolsOf(body.children[0]).size, NAMES.length);
});

test('hydrate fills each placeholder once, also when the document finishes loading', () => {
  const bell = new FakeElement({ 'data-icon': 'bell', 'data-icon-size': '14' });
  const unknown = new FakeElement({ 'data-icon': 'nope' });
  const done = new FakeElement({ 'data-icon': 'lock', 'data-icon-ready': '1' });
  const { icons, ready, body } = runScript(script, [bell, unknown, done]);
  assert.equal(bell.innerHTML, '', 'nothing before the document is parsed');
  assert.deepEqual(ready.map(([type]) => type), ['DOMContentLoaded']);
  ready[0][1]();
  assert.equal(body.children.length, 1);
  assert.equal(bell.innerHTML, iconMarkup('bell', 14, 'bell'));
  assert.equal(unknown.innerHTML, iconMarkup('nope', 20, 'dot'));
  assert.equal(done.innerHTML, '');
  assert.equal(bell.getAttribute('data-icon-ready'), '1');
  const first = bell.innerHTML;
  bell.setAttribute('data-icon', 'lock');
  const root = { querySelectorAll: () => [bell, unknown] };
  icons.hydrate(root);
  assert.equal(bell.innerHTML, first, 'a ready placeholder keeps its icon');
});

test('the page helper gives the script\'s icon or its dot as markup, and stays empty without it', async () => {
  const { icon, hydrateIcons } = await import('../../ui/src/core/icons.js');
  assert.equal(String(icon('check', 16)), '');
  hydrateIcons(); // no script: nothing happens
  const { icons } = runScript(script, [], false);
  globalThis.VeskIcons = icons;
  try {
    assert.equal(String(icon('navigation', 16)), iconMarkup('dot', 16, 'dot'));
    assert.equal(String(icon('check')), iconMarkup('check', 18, 'check'));
    const el = new FakeElement({ 'data-icon': 'user' });
    hydrateIcons({ querySelectorAll: () => [el] });
    assert.equal(el.innerHTML, iconMarkup('user', 20, 'user'));
  } finally {
    delete globalThis.VeskIcons;
  }
});

test('the generator refuses a missing Lucide file or markup that is not a plain shape', () => {
  const broken = (edit) => {
    const dir = mkdtempSync(path.join(workDir, 'src-'));
    cpSync(path.join(uiDir, 'src/icons'), dir, { recursive: true });
    edit(dir);
    const out = path.join(dir, 'out.js');
    return { run: generate(dir, out), out };
  };
  const patch = (dir, file, from, to) => {
    const where = path.join(dir, file);
    const text = readFileSync(where, 'utf8');
    assert.ok(text.includes(from));
    writeFileSync(where, text.replace(from, to));
  };
  const missing = broken((dir) => patch(dir, 'lucide_names.mjs', "close: 'x'", "close: 'no-such-icon'"));
  assert.equal(missing.run.status, 1);
  assert.match(missing.run.stderr, /Lucide files missing.*\n.*close → no-such-icon\.svg/);
  const script2 = broken((dir) => patch(dir, 'own_drawings.mjs', '<circle cx="12" cy="12" r="4"/>',
                                        '<circle cx="12" cy="12" r="4" onload="x()"/>'));
  assert.equal(script2.run.status, 1);
  assert.match(script2.run.stderr, /own drawing "dot": attribute onload/);
  const twice = broken((dir) => patch(dir, 'lucide_names.mjs', "'phone',", "'phone', 'phone',"));
  assert.equal(twice.run.status, 1);
  assert.match(twice.run.stderr, /"phone" is given twice/);
});
