// The typed fields of the accounting sub-sections: a dialog's fields, each writing into its
// member of the draft, and a list's search field. They write as the user types, without a
// redraw, so focus and caret stay where they are.

import { one, run } from '../../shared/dom.js';

// Each field of a dialog's draft: the field's id and the draft member it sets. `draftOf` gives
// the draft at the time of the event (none: the field writes nothing).
export function bindDraftFields(root, draftOf, fields, events = ['input']) {
  for (const [id, member] of fields) {
    one(root, `#${id}`, (input) => {
      for (const type of events) {
        input.addEventListener(type, () => {
          const draft = draftOf();
          if (draft) draft[member] = input.value;
        });
      }
    });
  }
}

// A search field: typing keeps the text (`keep`), Enter sends it (`send`, without the key's
// default action).
export function bindSearch(root, id, keep, send) {
  one(root, `#${id}`, (input) => {
    input.addEventListener('input', () => keep(input.value));
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      run(send);
    });
  });
}
