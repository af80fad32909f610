// The receipt's layout and drawing. `layoutReceipt` turns a receipt record and the print
// settings into a drawing list (texts and lines with their final coordinates) and the canvas
// height; it only needs a measuring function, so the layout is the same whether it measures
// with a real canvas or with a test's stand-in. `drawReceipt` paints such a list on a 2D
// context. Every size derives from the paper's dot width, so 58 mm and 80 mm receipts keep the
// same proportions.

import { persianDigits, codeText } from '../core/digits.js';
import { lineAmount } from '../core/line_amount.js';
import { formatAmount, formatReceiptNumber, roundHalfUp } from '../core/format.js';
import * as T from '../core/texts/print.js';

const FONT_FAMILIES = '"Vazir", "Segoe UI", Tahoma, sans-serif';

// Sizes that every part of the receipt is measured from, for a paper `width` dots wide.
export function receiptMetrics(width) {
  const base = width >= 576 ? 24 : 18;
  const margin = Math.max(6, roundHalfUp(width * 0.04));
  const left = margin;
  const right = width - margin;
  return { width, base, margin, left, right, content: right - left };
}

export function receiptFont(size, bold) {
  return `${bold ? 'bold ' : ''}${Math.max(8, roundHalfUp(size))}px ${FONT_FAMILIES}`;
}

// Advances come from the unrounded size, so they do not inherit the font size's rounding.
export function lineAdvance(size) {
  return roundHalfUp(size * 1.5);
}

// The four item columns, right to left: name, unit price, quantity, line total.
export function receiptColumns(metrics) {
  const { content, left, right } = metrics;
  const qty = roundHalfUp(content * 0.12);
  const price = roundHalfUp(content * 0.26);
  const total = roundHalfUp(content * 0.26);
  const name = content - qty - price - total;
  return {
    nameWidth: name,
    nameX: right,
    priceX: right - name - roundHalfUp(price / 2),
    qtyX: right - name - price - roundHalfUp(qty / 2),
    totalX: left,
  };
}

const ZWNJ = '\u200c';

// The text's characters as drawn: grapheme clusters, so a mark or a joiner stays with the letter
// before it.
function characters(text) {
  if (typeof Intl?.Segmenter === 'function') {
    return [...new Intl.Segmenter('fa', { granularity: 'grapheme' }).segment(text)].map(
      (part) => part.segment,
    );
  }
  return Array.from(text);
}

// Cuts a word wider than `width` into pieces that fit. A piece ends after the last zero-width
// non-joiner that fits (the seam of a Persian compound such as "سیب‌زمینی") when it has one,
// else at the last character that fits; every piece holds at least one character. The last
// piece is returned apart, so the words after it may join its line.
function breakWord(word, width, font, measure) {
  const chars = characters(word);
  const pieces = [];
  let start = 0;
  for (;;) {
    if (measure(chars.slice(start).join(''), font) <= width) {
      return { pieces, rest: chars.slice(start).join('') };
    }
    let end = start + 1;
    while (end < chars.length && measure(chars.slice(start, end + 1).join(''), font) <= width) {
      end += 1;
    }
    let cut = end;
    for (let k = end; k > start + 1; k -= 1) {
      if (chars[k - 1].endsWith(ZWNJ)) {
        cut = k;
        break;
      }
    }
    pieces.push(chars.slice(start, cut).join(''));
    start = cut;
  }
}

// Splits a text into lines no wider than `width` at word boundaries. A word wider than the line
// is cut (see breakWord): nothing drawn runs past the line, into a neighbouring column or off
// the paper.
export function wrapText(text, width, font, measure) {
  const words = String(text ?? '')
    .trim()
    .split(/\s+/)
    .filter((word) => word !== '');
  if (words.length === 0) return [''];
  const lines = [];
  let line = '';
  for (const word of words) {
    const joined = line === '' ? word : `${line} ${word}`;
    if (measure(joined, font) <= width) {
      line = joined;
      continue;
    }
    if (line !== '') lines.push(line);
    if (measure(word, font) <= width) {
      line = word;
      continue;
    }
    const { pieces, rest } = breakWord(word, width, font, measure);
    lines.push(...pieces);
    line = rest;
  }
  lines.push(line);
  return lines;
}

// Present means worth a detail line: not missing, not empty, not zero, not false.
function present(value) {
  return value !== undefined && value !== null && value !== '' && value !== 0 && value !== false;
}

function finite(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// A name as typed (the business's, the cashier's, an item's), its digits drawn as every number
// of the receipt is: a name written in Persian takes Persian digits; one that holds a Latin
// letter ("Coke 330ml") is a Latin name and keeps its digits as written.
function nameText(value) {
  const text = String(value ?? '');
  return /[A-Za-z]/.test(text) ? text : persianDigits(text);
}

// The title, with the table at its end drawn as the detail line draws it, and the document's
// number after it. The number sign stands before the number in the Persian line, at the same
// end for a plain number and for an identifier in Latin letters, which is isolated after it.
function titleLine(receipt) {
  let title = String(receipt.title ?? '').trim() || T.TITLE_DEFAULT;
  const table = String(receipt.table_number ?? '').trim();
  if (table !== '' && title.endsWith(` ${table}`)) {
    title = title.slice(0, title.length - table.length) + codeText(table);
  }
  const local = String(receipt.local_number ?? '').replace(/^#/, '');
  const number = present(receipt.local_number) ? ` #${codeText(local)}` : '';
  return `${title}${number}`.trim();
}

function detailLines(receipt, tableWord) {
  const details = [];
  const add = (value, text) => {
    if (present(value)) details.push(text(value));
  };
  add(receipt.local_number, (v) => T.INVOICE_NUMBER + codeText(v));
  add(receipt.table_number, (v) => `${tableWord}: ${codeText(v)}`);
  add(receipt.customer_phone, (v) => T.CUSTOMER + persianDigits(v));
  add(receipt.cashier_name, (v) => T.CASHIER + nameText(v));
  add(receipt.issued_at_local, (v) => T.DATE + v);
  add(receipt.delivery_code, (v) => T.DELIVERY_CODE + codeText(v));
  add(receipt.pager_number, (v) => T.PAGER + persianDigits(v));
  if (receipt.is_takeaway === true) details.push(T.TAKEAWAY);
  add(receipt.server_id, (v) => T.SERVER_ID + codeText(v));
  return details;
}

const money = (amount) => formatAmount(amount) + T.CURRENCY_SUFFIX;

// The drawing list of one receipt: {width, height, texts, lines}. Each text is {text, x, y,
// size, bold, align} with y its alphabetic baseline; each line is {x1, y1, x2, y2, thickness}.
// `measure(text, font)` gives a text's drawn width; `tableWord` names a table on this receipt.
export function layoutReceipt(receipt, settings, width, measure, tableWord = T.TABLE_DEFAULT) {
  const r = receipt ?? {};
  const m = receiptMetrics(width);
  const { base: B, left: L, right: R } = m;
  const anchor = { center: roundHalfUp(width / 2), left: L, right: R };
  const texts = [];
  const lines = [];
  let y = m.margin + B;

  const text = (value, x, size, bold, align) =>
    texts.push({ text: value, x, y, size, bold, align });
  const paragraph = (value, size, bold, align) => {
    for (const line of wrapText(value, m.content, receiptFont(size, bold), measure)) {
      text(line, anchor[align], size, bold, align);
      y += lineAdvance(size);
    }
  };
  const rule = () => {
    y -= roundHalfUp(B * 0.75);
    lines.push({ x1: L, y1: y, x2: R, y2: y, thickness: Math.max(1, roundHalfUp(B * 0.06)) });
    y += B;
  };
  const totalsRow = (label, value, size, bold = false) => {
    text(label, R, size, bold, 'right');
    text(value, L, size, bold, 'left');
    y += lineAdvance(size);
  };

  if (settings?.show_logo !== false) {
    const business = String(r.business_name ?? '').trim();
    paragraph(nameText(business) || T.BUSINESS_DEFAULT, B * 1.5, true, 'center');
  }
  paragraph(titleLine(r), B * 1.05, true, 'center');
  for (const detail of detailLines(r, tableWord)) paragraph(detail, B * 0.82, false, 'right');
  rule();

  const col = receiptColumns(m);
  const S = B * 0.82;
  text(T.HEAD_NAME, col.nameX, S, true, 'right');
  text(T.HEAD_PRICE, col.priceX, S, true, 'center');
  text(T.HEAD_QTY, col.qtyX, S, true, 'center');
  text(T.HEAD_TOTAL, col.totalX, S, true, 'left');
  y += lineAdvance(S);
  rule();

  const items = Array.isArray(r.items) ? r.items : [];
  let itemsSum = 0;
  items.forEach((item, index) => {
    const amount = lineAmount(item);
    itemsSum += amount;
    const name = String(item?.name ?? '').trim() === '' ? '-' : nameText(item.name);
    const [first, ...rest] = wrapText(name, col.nameWidth, receiptFont(S, false), measure);
    text(first, col.nameX, S, false, 'right');
    text(formatAmount(item?.unit_price), col.priceX, S, false, 'center');
    text(formatReceiptNumber(item?.qty), col.qtyX, S, false, 'center');
    text(formatAmount(amount), col.totalX, S, false, 'left');
    y += lineAdvance(S);
    for (const line of rest) {
      text(line, col.nameX, S, false, 'right');
      y += lineAdvance(S);
    }
    if (finite(item?.discount) > 0) {
      text(T.ITEM_DISCOUNT + formatAmount(item.discount), col.nameX, S * 0.9, false, 'right');
      y += lineAdvance(S * 0.9);
    }
    if (index < items.length - 1) {
      const half = roundHalfUp(lineAdvance(S) / 2);
      y -= half + 4;
      lines.push({ x1: L, y1: y, x2: R, y2: y, thickness: 1 });
      y += half + 6;
    }
  });
  rule();

  const T_SIZE = B * 0.85;
  const charges = r.charges && typeof r.charges === 'object' ? r.charges : null;
  const subtotal = charges ? finite(charges.subtotal) : itemsSum;
  totalsRow(T.SUBTOTAL, money(subtotal), T_SIZE);
  if (charges) {
    const feePercent = finite(charges.service_fee_percent);
    const feeAmount = finite(charges.service_fee_amount);
    if (feeAmount !== 0 || feePercent > 0) {
      const label = T.SERVICE_FEE_OPEN + formatReceiptNumber(feePercent) + T.PERCENT_CLOSE;
      totalsRow(label, money(feeAmount), T_SIZE);
    }
    if (finite(charges.discount_amount) !== 0) {
      totalsRow(T.DISCOUNT, money(charges.discount_amount), T_SIZE);
    }
    const taxPercent = finite(charges.tax_percent);
    const taxAmount = finite(charges.tax_amount);
    if (taxAmount !== 0 || taxPercent > 0) {
      totalsRow(
        T.TAX_OPEN + formatReceiptNumber(taxPercent) + T.PERCENT_CLOSE,
        money(taxAmount),
        T_SIZE,
      );
    }
  }
  rule();
  totalsRow(T.GRAND_TOTAL, money(charges ? finite(charges.total) : subtotal), B * 1.1, true);

  // An order whose total came from the server without its lines: said under the total.
  const totalNote = typeof r.total_note === 'string' ? r.total_note.trim() : '';
  if (totalNote !== '') paragraph(totalNote, B * 0.8, true, 'right');
  // An order settled here at a total the server then refused: what was taken, beside the server's
  // figure the lines above add up to.
  const charged = typeof r.charged_note === 'string' ? r.charged_note.trim() : '';
  if (charged !== '') paragraph(charged, B * 0.8, true, 'right');
  if (r.pending_sync === true) paragraph(T.PENDING_SYNC, B * 0.8, false, 'center');
  const footer = String(settings?.footer_text ?? '').trim();
  if (footer !== '') {
    rule();
    paragraph(footer, B * 0.78, false, 'center');
  }
  y += m.margin;
  return { width, height: Math.max(1, Math.ceil(y)), texts, lines };
}

// Paints a drawing list on a context whose canvas is `list.width` by `list.height`.
export function drawReceipt(ctx, list) {
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, list.width, list.height);
  ctx.fillStyle = '#000000';
  ctx.strokeStyle = '#000000';
  ctx.textBaseline = 'alphabetic';
  ctx.direction = 'rtl';
  for (const item of list.texts) {
    ctx.font = receiptFont(item.size, item.bold);
    ctx.textAlign = item.align;
    ctx.fillText(item.text, item.x, item.y);
  }
  for (const line of list.lines) {
    ctx.lineWidth = line.thickness;
    ctx.beginPath();
    ctx.moveTo(line.x1, line.y1);
    ctx.lineTo(line.x2, line.y2);
    ctx.stroke();
  }
}
