// The order form's cart and product picker: which menu items the picker lists under which
// category tile and search text, how a product, a custom item or a quantity button changes the
// cart, and the cart as the local order commands take it. The rules are pure functions over
// plain lists; the order feature applies them to its own cart. Prices enter the cart as whole
// amounts, since a local order command takes whole prices only.

import { parseInteger, searchText, wholeNumberRefusal } from '../../../core/reading.js';
import * as T from '../../../core/texts/panel_entry.js';
import { isRecord, listOf, text, wholePrice } from '../../../core/values.js';
import { activeMenuItems } from '../../shared/menu_items.js';
import { decimalFrom, wholeFrom } from '../../shared/amounts.js';

export const CUSTOM_NAME_MAX = 160;
export const CUSTOM_PRICE_MAX = 1_000_000_000;

// The tile an item counts under: its category trimmed, or the "other" category.
export function categoryKey(item) {
  return text(item?.category).trim() || T.OTHER_CATEGORY;
}

// The group title an item is listed under: its category as stored, or the "other" category.
function groupTitle(item) {
  const stored = text(item?.category);
  return stored === '' ? T.OTHER_CATEGORY : stored;
}

// The category tiles: the distinct keys in the order of their first active item, each with the
// number of its active items (the search does not change the counts).
export function menuCategories(menu) {
  const counts = new Map();
  for (const item of activeMenuItems(menu)) {
    const key = categoryKey(item);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return [...counts].map(([key, count]) => ({ key, count }));
}

function matchesSearch(item, needle) {
  if (needle === '') return true;
  return [item.name, item.category, item.subcategory]
    .filter((value) => value !== undefined && value !== null && value !== '')
    .some((value) => searchText(value).includes(needle));
}

// What the picker shows: {tiles, selected, groups}. `selected` is the chosen category when it
// is one of the tiles, else '' (all); `groups` lists the matching items by group title in the
// order of first appearance.
export function pickerView(menu, category, search) {
  const tiles = menuCategories(menu);
  const selected = tiles.some((tile) => tile.key === category) ? category : '';
  const needle = searchText(search);
  const groups = new Map();
  for (const item of activeMenuItems(menu)) {
    if (selected !== '' && categoryKey(item) !== selected) continue;
    if (!matchesSearch(item, needle)) continue;
    const title = groupTitle(item);
    if (!groups.has(title)) groups.set(title, []);
    groups.get(title).push(item);
  }
  const total = activeMenuItems(menu).length;
  return {
    tiles,
    total,
    selected,
    groups: [...groups].map(([title, items]) => ({ title, items })),
  };
}

// The cart after a menu product is picked: the menu line of that name grows by one and keeps its
// price; otherwise a new line with the unit of the first menu item so named. A custom line of
// the same name is another item at its own price and is never joined.
export function withProduct(cart, menu, name, price) {
  const lines = listOf(cart);
  const index = lines.findIndex((line) => line.custom !== true && line.name === name);
  if (index >= 0) {
    return lines.map((line, at) => (at === index ? { ...line, qty: line.qty + 1 } : line));
  }
  const item = listOf(menu).find((entry) => isRecord(entry) && entry.name === name);
  const unit = item && item.unit !== undefined && item.unit !== null ? String(item.unit) : '';
  return [...lines, { name, price: wholePrice(price), qty: 1, unit }];
}

// Reads the custom item fields: {name, price} when they pass, else {error, field} with the
// text to show and the field ('name' or 'price') to focus.
export function readCustomItem(nameText, priceText) {
  const name = text(nameText).replace(/\s+/g, ' ').trim();
  const price = parseInteger(text(priceText));
  if (name === '') return { error: T.CUSTOM_NAME_EMPTY, field: 'name' };
  if ([...name].length > CUSTOM_NAME_MAX) return { error: T.CUSTOM_NAME_TOO_LONG, field: 'name' };
  const refusal = wholeNumberRefusal(text(priceText));
  if (refusal !== '') return { error: refusal, field: 'price' };
  if (price < 1) return { error: T.CUSTOM_PRICE_LOW, field: 'price' };
  if (price > CUSTOM_PRICE_MAX) return { error: T.CUSTOM_PRICE_HIGH, field: 'price' };
  return { name, price };
}

// The cart after a custom item: a custom line of that name grows by one and takes the new price,
// else a custom line is appended.
export function withCustomItem(cart, name, price) {
  const lines = listOf(cart);
  const index = lines.findIndex((line) => line.custom === true && line.name === name);
  if (index >= 0) {
    return lines.map((line, at) => (at === index ? { ...line, qty: line.qty + 1, price } : line));
  }
  return [...lines, { name, price, qty: 1, unit: '', custom: true }];
}

// The cart after a quantity button: 'inc' adds one, 'dec' takes one away (the line goes at 0),
// 'remove' deletes the line. An index outside the cart changes nothing.
export function withLineChange(cart, index, change) {
  const lines = listOf(cart);
  if (!Number.isInteger(index) || index < 0 || index >= lines.length) return lines;
  if (change === 'remove') return lines.filter((_, at) => at !== index);
  const step = change === 'inc' ? 1 : change === 'dec' ? -1 : 0;
  const qty = lines[index].qty + step;
  if (qty <= 0) return lines.filter((_, at) => at !== index);
  return lines.map((line, at) => (at === index ? { ...line, qty } : line));
}

// The cart's lines as sales lines of the local order commands.
export function cartSalesLines(cart) {
  return listOf(cart).map((line) => ({
    name: String(line?.name ?? ''),
    qty: decimalFrom(line?.qty),
    unit_price: wholeFrom(line?.price),
    discount: 0,
  }));
}

// What is left of `cart` once `taken` has gone out of it: each line less the quantity of the
// taken line of the same name, price and kind (a custom line is another item); lines the taken
// list does not hold stay whole. The lines added while a form was sent, or beside an order's
// lines as they were opened.
export function cartLessLines(cart, taken) {
  const left = listOf(taken).map((line) => ({ ...line }));
  const sameItem = (a, b) =>
    a.name === b.name && a.price === b.price && (a.custom === true) === (b.custom === true);
  const rest = [];
  for (const line of listOf(cart)) {
    const match = left.find((entry) => entry.qty > 0 && sameItem(entry, line));
    if (!match) {
      rest.push(line);
      continue;
    }
    const qty = line.qty - match.qty;
    match.qty = Math.max(0, match.qty - line.qty);
    if (qty > 0) rest.push({ ...line, qty });
  }
  return rest;
}
