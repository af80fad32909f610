// The lookups and event helpers every panel binder shares. A redraw replaces the regions it
// changed, so a binder looks its controls up inside the root it is handed and skips what that
// lacks; these helpers keep that pattern short. Used by the panel's binder (../binder.js) and
// by every area's binders, which it imports: this module imports none of them.

// The panel's one re-render request: a bubbling event on the root, which the page answers with
// a redraw of what changed (and the binders then run over what it drew).
export function requestRender(root) {
  root.dispatchEvent(new CustomEvent('panel-render', { bubbles: true }));
}

// The lookups the binders of every area share: each match of `selector` inside the root, or the
// first one when there is one.
export function each(root, selector, bind) {
  for (const element of root.querySelectorAll(selector)) bind(element);
}

export function one(root, selector, bind) {
  const element = root.querySelector(selector);
  if (element) bind(element);
}

// Runs the action and lets its failure go: every action shows its own failures.
export function run(action) {
  return Promise.resolve()
    .then(action)
    .catch(() => {});
}

// A click on each match runs `action` with that element, its failure let go.
export function onClick(root, selector, action) {
  each(root, selector, (element) => {
    element.addEventListener('click', () => run(() => action(element)));
  });
}

// One click listener on each match of `container` for every control below it matching one of
// the `actions` ([selector, action with the control], the first match wins): a list of a thousand
// rows binds one listener instead of one per button.
export function onClickWithin(root, container, actions) {
  each(root, container, (holder) => {
    holder.addEventListener('click', (event) => {
      const target = event.target instanceof Element ? event.target : null;
      for (const [selector, action] of actions) {
        const control = target?.closest(selector);
        if (control && holder.contains(control)) {
          run(() => action(control));
          return;
        }
      }
    });
  });
}

// Runs an action and asks for a redraw once it has ended, whichever way.
export function thenRender(root, action) {
  return Promise.resolve()
    .then(action)
    .catch(() => {})
    .finally(() => requestRender(root));
}
