// The card that stands in for the whole register when its store refused to open at start: the
// native side's refusal (naming the data folder, what is damaged and what the cashier can still
// do), a copy of the store's files as they are, and, when only the write-ahead log was lost,
// going on with what the main file holds once the cashier has confirmed what is lost. Nothing
// here changes the store's files but that confirmed step.

import { html } from '../core/html.js';
import { icon, hydrateIcons } from '../core/icons.js';
import { commands } from '../core/commands.js';
import * as A from '../core/texts/app.js';
import { text } from '../core/values.js';
import { uiState } from './state.js';
import { keepTabInside } from '../core/focus_stops.js';

// What the card shows besides the refusal: {logLost} from the native side, the copy made
// ({folder, files}), a failure's text, whether a copy runs and whether the cashier went on.
const card = { logLost: false, copy: null, failure: '', copying: false, wentOn: false };

// Asks the native side what the refusal allows (whether the log alone was lost); a failure
// leaves the copy alone on offer.
export async function loadStartRefusal() {
  try {
    const refused = await commands.refusedStore();
    card.logLost = refused?.logLost === true;
  } catch {
    card.logLost = false;
  }
}

function copyLine() {
  if (card.failure) return html`<p class="warning danger" data-refusal-failure>${card.failure}</p>`;
  if (!card.copy) return null;
  const files = Array.isArray(card.copy.files) ? card.copy.files.join('، ') : '';
  return html`
    <div data-store-copy>
      <p>${A.COPY_STORE_DONE}</p>
      <p class="refusal-path">${pathPieces(text(card.copy.folder))}</p>
      <p class="muted">${A.COPY_STORE_FILES}<bdi dir="ltr">${files}</bdi></p>
    </div>
  `;
}

// A path that may break only after a "/", never inside a folder's name (not at its "-" either).
function pathPieces(path) {
  return path
    .split('/')
    .map(
      (name, index) => html`${index === 0 ? '' : '/'}<wbr><span class="path-name">${name}</span>`,
    );
}

// The refusal's sentence with the data folder (isolated left to right by U+2066 .. U+2069) drawn
// whole on one line with the quotation marks around it: a path broken mid-name cannot be read
// back or typed, and an opening mark left alone at a line's end reads as a stray character.
function refusalSentence(message) {
  const found = /(«?)\u2066([^\u2069]*)\u2069(»?)/.exec(message);
  if (!found) return html`<p>${message}</p>`;
  return html`<p>
    ${message.slice(0, found.index)}<span class="refusal-folder"
      >${found[1]}<bdi dir="ltr" data-refusal-folder>${found[2]}</bdi>${found[3]}</span
    >${message.slice(found.index + found[0].length)}
  </p>`;
}

export function startRefusalCard(error) {
  const message = error && typeof error.message === 'string' ? error.message : text(error);
  // The system's or the engine's own words, for whoever looks into it, apart from the sentence.
  const detail = error && typeof error.detail === 'string' ? error.detail : '';
  return html`
    <div class="card narrow render-error" role="alert" data-start-refusal>
      <div class="warning danger">
        ${icon('alert-circle', 16)}
        <span>${A.START_REFUSED}</span>
      </div>
      ${refusalSentence(message)}
      ${detail ? html`<p class="muted refusal-detail" data-refusal-detail><bdi dir="ltr">${detail}</bdi></p>` : null}
      ${
        card.wentOn
          ? html`<p class="warning" data-went-on>${A.GO_ON_DONE}</p>`
          : html`
            <p class="muted">${A.COPY_STORE_NOTE}</p>
            <p class="muted" data-copy-where>${A.COPY_STORE_WHERE}</p>
            <div class="actions">
              <button type="button" class="primary" data-copy-store ${card.copying ? 'disabled' : ''}>
                ${icon('copy', 16)} ${card.copying ? A.COPY_STORE_RUNNING : A.COPY_STORE}
              </button>
              ${
                card.logLost
                  ? html`<button type="button" class="ghost danger" data-go-on>${A.GO_ON}</button>`
                  : null
              }
            </div>
          `
      }
      ${copyLine()}
    </div>
  `;
}

async function copyStore(redraw) {
  if (card.copying) return;
  card.copying = true;
  card.failure = '';
  redraw();
  try {
    card.copy = await commands.copyStoreFiles();
  } catch (error) {
    card.failure = text(error?.message);
  } finally {
    card.copying = false;
    redraw();
  }
}

function goOnDialogMarkup() {
  return html`
    <h2>${A.GO_ON_HEADING}</h2>
    <p>${A.GO_ON_NOTE}</p>
    <div class="actions">
      <button type="button" class="secondary" id="go-on-cancel">${A.GO_ON_CANCEL}</button>
      <button type="button" class="danger" id="go-on-confirm">${A.GO_ON_CONFIRM}</button>
    </div>
  `;
}

// The confirmation says what is lost; only its confirm button reaches the native side.
function confirmGoOn(redraw) {
  const dialog = document.createElement('dialog');
  dialog.className = 'status-dialog';
  dialog.setAttribute('data-go-on-dialog', '');
  dialog.innerHTML = goOnDialogMarkup().text;
  document.body.append(dialog);
  dialog.addEventListener('close', () => dialog.remove());
  dialog.querySelector('#go-on-cancel').addEventListener('click', () => dialog.close());
  const confirm = dialog.querySelector('#go-on-confirm');
  confirm.addEventListener('click', async () => {
    if (confirm.disabled) return;
    confirm.disabled = true;
    card.failure = '';
    try {
      await commands.goOnWithoutLog();
      card.wentOn = true;
    } catch (error) {
      card.failure = text(error?.message);
    } finally {
      dialog.close();
      redraw();
    }
  });
  // Tab goes round its two buttons, never out of the page.
  dialog.addEventListener('keydown', (event) => keepTabInside(event, dialog));
  dialog.showModal();
  hydrateIcons(dialog);
  dialog.querySelector('#go-on-cancel').focus();
}

export function bindStartRefusal(root, redraw) {
  if (!uiState.startRefusal) return;
  root.querySelector('[data-copy-store]')?.addEventListener('click', () => copyStore(redraw));
  root.querySelector('[data-go-on]')?.addEventListener('click', () => confirmGoOn(redraw));
}
