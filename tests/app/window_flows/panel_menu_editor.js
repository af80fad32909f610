// The menu tab's item editor in the real window, on a register whose server describes every
// control as active: an item opened from its row, a picture chosen (set on the picker as the
// engine's file chooser would) and shown as a preview, a picture one byte above 5 MiB refused
// with the picker emptied, the save through the editor's button, and the saved picture drawn as
// the item's current one when the editor is opened again (a data URL, which the window's
// content policy lets load). What is returned is what the cashier saw.
const text = (selector) => document.querySelector(selector)?.textContent ?? null;

// Puts one file on the editor's picker and tells the page, as the file chooser does.
function choose(file) {
  const picker = document.querySelector('#panel-menu-image');
  const chosen = new DataTransfer();
  chosen.items.add(file);
  picker.files = chosen.files;
  picker.dispatchEvent(new Event('change', {bubbles: true}));
}
// A 160 × 120 PNG drawn in the page.
async function png(name) {
  const canvas = document.createElement('canvas');
  canvas.width = 160;
  canvas.height = 120;
  const draw = canvas.getContext('2d');
  draw.fillStyle = '#6f4e37';
  draw.fillRect(0, 0, 160, 120);
  draw.fillStyle = '#f5e6d3';
  draw.beginPath();
  draw.arc(80, 60, 36, 0, 2 * Math.PI);
  draw.fill();
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  return new File([blob], name, {type: 'image/png'});
}
const loaded = (selector) => {
  const picture = document.querySelector(selector);
  return picture !== null && picture.complete && picture.naturalWidth === 160;
};

const seen = {};
await waitFor('#login-form');
await signIn();
await waitFor('main.content .panel-shell nav.tabs');
const toasts = recordToasts();
click('nav.tabs [data-view="menu"]');
await waitFor('[data-card="menu"]');
click('[data-card="menu"]');
await waitFor('[data-menu-row="1"] [data-edit-menu]');
click('[data-menu-row="1"] [data-edit-menu]');
await waitFor('#panel-menu-name');
seen.editor = {
  title: text('.modal-card h2'),
  name: document.querySelector('#panel-menu-name').value,
  picture: text('#panel-menu-image-name'),
};

choose(new File([new Uint8Array(5 * 1024 * 1024 + 1)], 'huge.png', {type: 'image/png'}));
await waitFor(() => toasts.length > 0);
seen.too_big_emptied = document.querySelector('#panel-menu-image').files.length === 0;

choose(await png('cup.png'));
await waitFor(() => text('#panel-menu-image-name') === 'cup.png');
await waitFor(() => loaded('.menu-image-preview img'));
seen.preview = document.querySelector('.menu-image-preview img').alt;
type('#panel-menu-price', '۹۵٬۰۰۰');
click('#panel-save-menu-item');
await waitFor(() => toasts.length > 1 && document.querySelector('.modal-card') === null);

click('[data-menu-row="1"] [data-edit-menu]');
await waitFor(() => loaded('.menu-image-current img'));
seen.current = document.querySelector('.menu-image-current img').alt;
seen.saved_price = document.querySelector('#panel-menu-price').value;
seen.removal_offered = document.querySelector('#panel-menu-remove-image') !== null;
seen.toasts = toasts;
return seen;
