// Binds the panel's controls after each render.

export function bindPanelEvents(_panel, _root) {}
