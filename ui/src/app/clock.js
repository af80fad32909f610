// The header clock: every render writes the Iran time at once (the header is new markup), and
// one interval started by the first render keeps it current for the rest of the page's life.
// While the register is locked the header has no clock element and the interval writes nothing.

import { iranClockText } from '../core/dates.js';

const CLOCK_MS = 1000;
let clockTimer = null;

function writeClock() {
  const element = document.getElementById('iran-clock');
  if (element) element.textContent = iranClockText();
}

export function startClock() {
  writeClock();
  if (clockTimer === null) clockTimer = setInterval(writeClock, CLOCK_MS);
}
