// The icon script as the generator writes it, run in a small stand-in page (vm), and the
// generator's refusals.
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
  }
  getAttribute(name) {
    return this.attrs.has(name) ? this.attrs.get(name) : null;
  }
  setAttribute(name, value) {
    this.attrs.set(name, String(value));
  }
}

// Runs the script in a page whose document is still loading, as the page loads it.
function runScript(source, placeholders = []) {
  const ready = [];
  const document = {
    readyState: 'loading',
    addEventListener: (type, fn) => ready.push([type, fn]),
    querySelectorAll: (selector) => {
      assert.equal(selector, '[data-icon]');
      return placeholders;
    },
  };
  const window = {};
  vm.runInNewContext(source, { window, document });
  return { icons: window.VeskIcons, ready };
}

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

function drawingOf(svg) {
  return /^<svg [^>]*>(.*)<\/svg>$/.exec(svg)[1];
}

test('the registry holds exactly the 186 names, each with its own plain drawing', () => {
  const { icons } = runScript(script);
  assert.equal(NAMES.length, 186);
  const table = vm.runInNewContext(`(${/var DRAWINGS = (\{[\s\S]*?\n  \});/.exec(script)[1]})`);
  assert.deepEqual(Object.keys(table).sort(), [...NAMES].sort());
  const seen = new Map();
  for (const name of NAMES) {
    assert.ok(icons.has(name), name);
    const drawing = drawingOf(icons.svg(name, 16));
    assert.ok(!/<svg|<!--|\n|class=|xmlns/.test(drawing), `${name}: ${drawing}`);
    assert.match(drawing, /^(<(path|circle|rect|line|polyline|polygon|ellipse) [^<>]*\/>)+$/, name);
    if (name !== 'dot') assert.notEqual(drawing, DOT, name);
    // Two names share a drawing only by mistake.
    assert.ok(!seen.has(drawing), `${name} draws like ${seen.get(drawing)}`);
    seen.set(drawing, name);
  }
  assert.equal(drawingOf(icons.svg('dot')), DOT);
});

test('svg: class of the requested name, size from leading digits, paint of its kind', () => {
  const { icons } = runScript(script);
  assert.match(icons.svg('check', 16), /^<svg class="mi mi-check" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false"><path /);
  for (const name of FILLED) {
    assert.match(icons.svg(name, 14), new RegExp(`^<svg class="mi mi-${name}" width="14" height="14" viewBox="0 0 24 24" fill="currentColor" stroke="none" aria-hidden="true" focusable="false">`));
  }
  // Unknown names draw the dot but keep their own class.
  for (const name of ['arrow-right', 'navigation', 'toString', '__proto__', 'constructor']) {
    assert.equal(icons.has(name), false, name);
    const svg = icons.svg(name, 16);
    assert.ok(svg.startsWith(`<svg class="mi mi-${name}" width="16"`), svg);
    assert.ok(svg.endsWith(`fill="currentColor" stroke="none" aria-hidden="true" focusable="false">${DOT}</svg>`), svg);
  }
  assert.equal(icons.has('arrow-left'), true);
  const sizes = [[16, '16'], ['16px', '16'], [0, '20'], ['', '20'], [undefined, '20'], ['abc', '20'],
                 [12.7, '12'], [' 16', '20'], [28, '28']];
  for (const [size, px] of sizes) {
    assert.ok(icons.svg('plus', size).includes(` width="${px}" height="${px}" `), String(size));
  }
  // A hostile name stays inside the class attribute.
  const hostile = icons.svg(`x" onload="alert(1)'><img src=x>`, 16);
  assert.ok(hostile.startsWith('<svg class="mi mi-x&quot; onload=&quot;alert(1)&#39;&gt;&lt;img src=x&gt;" width="16"'), hostile);
  assert.equal(icons.html, icons.svg);
});

test('hydrate fills each placeholder once, also when the document finishes loading', () => {
  const bell = new FakeElement({ 'data-icon': 'bell', 'data-icon-size': '14' });
  const unknown = new FakeElement({ 'data-icon': 'nope' });
  const done = new FakeElement({ 'data-icon': 'lock', 'data-icon-ready': '1' });
  const { icons, ready } = runScript(script, [bell, unknown, done]);
  assert.equal(bell.innerHTML, '', 'nothing before the document is parsed');
  assert.deepEqual(ready.map(([type]) => type), ['DOMContentLoaded']);
  ready[0][1]();
  assert.ok(bell.innerHTML.startsWith('<svg class="mi mi-bell" width="14" height="14"'));
  assert.ok(unknown.innerHTML.startsWith('<svg class="mi mi-nope" width="20"'));
  assert.ok(unknown.innerHTML.includes(DOT));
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
  const { icons } = runScript(script);
  globalThis.VeskIcons = icons;
  try {
    assert.ok(String(icon('navigation', 16)).startsWith('<svg class="mi mi-dot" width="16" height="16"'));
    assert.ok(String(icon('check')).startsWith('<svg class="mi mi-check" width="18" height="18"'));
    const el = new FakeElement({ 'data-icon': 'user' });
    hydrateIcons({ querySelectorAll: () => [el] });
    assert.ok(el.innerHTML.startsWith('<svg class="mi mi-user" width="20"'));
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
