// The icon script in Chromium: every name of the registry draws real geometry of its own through
// its symbol, the names it lacks draw the dot, icons take the surrounding text colour through
// the reference, and a gallery of all of them is written to
// build/test-artifacts/ui/icon-gallery-*.png for people to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './support/harness.mjs';

// The registry's 186 names.
const NAMES = "pin, location, phone, compass, globe, map, house, coffee, star, crown, sparkles, scissors, hand, droplet, gem, medal, award, badge-check, utensils, chair, smoke, camera, flag, message-circle, scale, mail, file-text, building-2, send, burger, gamepad, film, pool, cart, kiosk, cookie, fish, ice-cream, juice, juice-icecream, pizza, flame, soup, skewer, lamb-head, cafe-cup, cloche, juice-glass, car, motorcycle, walker, check, check-check, bell, plus, minus, close, layout-grid, chevron-up, chevron-left, chevron-right, chevron-down, calendar, clock, wallet, refresh, warning, stop, play, pause, hourglass, volume, volume-off, arrow-return, moon, sun, cube-3d, arrow-straight, turn-left, turn-right, turn-slight-left, turn-slight-right, turn-uturn, roundabout, merge, ramp, fork, end-of-road, download, cloud-upload, zap, package, broom, clipboard, users, user, truck, settings, dot, search, pencil, info, circle-help, tag, store, wind, log-in, log-out, shield, key, receipt, copy, eye, eye-off, expand, lock, banknote, history, ticket, life-buoy, dashboard, check-circle, alert-circle, user-plus, smartphone, monitor, repeat, stethoscope, toothbrush, test-tube, activity, glasses, scan, apple, languages, graduation-cap, palette, leaf, flower-2, cooking-pot, drafting-compass, calculator, fuel, hard-hat, bug, dumbbell, bed-double, ear, pill, school, hammer, hexagon, wrench, cake, candy, armchair, spray-can, newspaper, columns-2, align-center, rows-3, baby, car-front, book-open, bus, bike, warehouse, key-round, paw-print, party-popper, gift, utensils-crossed, printer, qr-code, factory, chart-column, chart-line, trending-up, credit-card, video, shopping-bag, filter, file-spreadsheet, arrow-left, cloud-off, ban".split(', ');
// Names the page asks for that the registry lacks.
const FALLBACKS = ['arrow-right', 'navigation'];

let session;
before(async () => {
  session = await startSession({ server: false });
  await session.page.waitForFunction(() => typeof window.VeskIcons?.svg === 'function');
});
after(async () => {
  await session?.stop();
});

test('every icon draws geometry of its own; unknown names draw the dot', async () => {
  const drawn = await session.page.evaluate(({ names, fallbacks }) => {
    const V = window.VeskIcons;
    const gallery = document.createElement('div');
    gallery.id = 'icon-gallery';
    Object.assign(gallery.style, {
      position: 'fixed', inset: '0', zIndex: '1000', background: '#fff', color: '#1d2939',
      direction: 'ltr', display: 'grid', gridTemplateColumns: 'repeat(auto-fill, 62px)',
      gridAutoRows: '50px', alignContent: 'start', padding: '8px', overflow: 'hidden',
    });
    document.body.appendChild(gallery); // geometry is measured only in the document
    const results = [];
    for (const name of [...names, ...fallbacks]) {
      const cell = document.createElement('div');
      Object.assign(cell.style, { display: 'flex', flexDirection: 'column', alignItems: 'center',
                                  gap: '3px', overflow: 'hidden' });
      cell.innerHTML = V.svg(name, 28);
      const label = document.createElement('span');
      label.textContent = name;
      Object.assign(label.style, { font: '8.5px sans-serif', whiteSpace: 'nowrap' });
      if (fallbacks.includes(name)) label.style.color = '#b42318';
      cell.appendChild(label);
      gallery.appendChild(cell);
      const svg = cell.querySelector('svg');
      // The box in the drawings' own 24-unit grid (the icon is drawn at 28 pixels).
      const box = svg.getBBox();
      const grid = (pixels) => Math.round((pixels * 24) / 28 * 1000) / 1000;
      results.push({ name, width: grid(box.width), height: grid(box.height), inner: svg.innerHTML,
                     cls: svg.getAttribute('class') });
    }
    return results;
  }, { names: NAMES, fallbacks: FALLBACKS });

  const dot = drawn.find((d) => d.name === 'dot');
  assert.equal(dot.width, 8);
  assert.equal(dot.height, 8);
  // A stroked straight line ("minus") has a box of no height but is drawn all the same.
  const empty = drawn.filter((d) => !(d.width > 0 && d.height > 0)).map((d) => d.name);
  assert.deepEqual(empty, ['minus'], 'icons without geometry');
  const minus = drawn.find((d) => d.name === 'minus');
  assert.ok(minus.width >= 14, 'the minus sign is a line across the grid');
  const likeDot = drawn
    .filter((d) => d.name !== 'dot' && d.inner === dot.inner)
    .map((d) => d.name);
  assert.deepEqual(likeDot, FALLBACKS, 'only the names the registry lacks draw the dot');
  for (const d of drawn) assert.equal(d.cls, `mi mi-${d.name}`);
  await session.screenshots('icon-gallery');
});

// The share of an element's pixels in its screenshot that are exactly `colour` ("rgb(r, g, b)"),
// and whether any pixel is darker than it (paint that did not come from the text colour).
function paintOf(page, png, colour) {
  return page.evaluate(async ({ data, wanted }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const [r, g, b] = wanted.match(/\d+/g).map(Number);
    let exact = 0;
    let darker = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] === r && pixels[i + 1] === g && pixels[i + 2] === b) exact += 1;
      else if (pixels[i] + pixels[i + 1] + pixels[i + 2] < r + g + b - 12) darker += 1;
    }
    return { exact: exact / (pixels.length / 4), darker };
  }, { data: png.toString('base64'), wanted: colour });
}

test('an icon takes the colour of the text around it', async () => {
  const { page } = session;
  const text = await page.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'icon-paint';
    Object.assign(button.style, { position: 'fixed', top: '0', left: '0', zIndex: '1001',
                                  background: '#fff', border: '0', padding: '8px',
                                  color: 'var(--brand)' });
    button.innerHTML = window.VeskIcons.svg('check', 48) + window.VeskIcons.svg('play', 48);
    document.body.appendChild(button);
    return {
      brand: getComputedStyle(document.documentElement).getPropertyValue('--brand').trim(),
      colour: getComputedStyle(button).color,
    };
  });
  assert.notEqual(text.brand, '', 'the stylesheet defines --brand');
  // The drawings are painted in the button's text colour, stroked and filled alike, and in no
  // other: a paint that missed it would show the default black.
  for (const name of ['check', 'play']) {
    const png = await page.locator(`#icon-paint svg.mi-${name}`).screenshot();
    const paint = await paintOf(page, png, text.colour);
    assert.ok(paint.exact > 0.05, `${name}: ${JSON.stringify(paint)}`);
    assert.equal(paint.darker, 0, name);
  }
  await page.evaluate(() => document.getElementById('icon-paint').remove());
  assert.deepEqual(await session.policyViolations(), []);
  assert.deepEqual(session.consoleErrors, []);
});
