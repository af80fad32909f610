// A list's search field of the accounting sub-sections: typing keeps the text, without a
// redraw, so focus and caret stay where they are; Enter sends it.

import { one, run } from '../../shared/dom.js';

// Typing keeps the text (`keep`), Enter sends it (`send`, without the key's default action).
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
