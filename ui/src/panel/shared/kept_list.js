// A list reloaded from the server or the ledger, with what it shares with the list the panel
// held kept as the held objects. The parts of the page drawn from an object (an order's card, the
// product picker) are taken as drawn while that object stays the same, so a reload that changed
// one order rebuilds one card, and a reload that changed nothing leaves the page as it was.

import { compact } from './ticks.js';

// `fresh` with each entry that reads the same as a held one replaced by the held object (each
// held object used once), or `held` itself when every entry, and their order, is unchanged.
// Anything that is not a list is given back as it came.
export function keepUnchanged(held, fresh) {
  if (!Array.isArray(held) || !Array.isArray(fresh)) return fresh;
  const heldTexts = held.map(compact);
  const freshTexts = fresh.map(compact);
  if (heldTexts.length === freshTexts.length && heldTexts.every((t, i) => t === freshTexts[i])) {
    return held;
  }
  const byText = new Map();
  heldTexts.forEach((key, index) => {
    const same = byText.get(key);
    if (same) same.push(held[index]);
    else byText.set(key, [held[index]]);
  });
  return fresh.map((entry, index) => byText.get(freshTexts[index])?.shift() ?? entry);
}
