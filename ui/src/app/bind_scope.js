// What a screen's binders are handed as their root when only some regions were drawn anew: it
// answers their lookups from the new regions alone while they bind, so a control kept from an
// earlier draw (and its handlers) is never bound twice. Once the binding has ended (`close`),
// the handlers' own lookups and their redraw requests go to the whole page root, as a handler
// may run long after a later redraw has replaced the regions it was bound in.
//
// Made by the page's render module for one redraw; main thread only.

export class BindScope {
  constructor(host, elements) {
    this.host = host;
    this.elements = elements;
    this.binding = true;
  }

  close() {
    this.binding = false;
  }

  get ownerDocument() {
    return this.host.ownerDocument;
  }

  querySelectorAll(selector) {
    if (!this.binding) return this.host.querySelectorAll(selector);
    const found = [];
    for (const element of this.elements) {
      if (element.matches(selector)) found.push(element);
      for (const below of element.querySelectorAll(selector)) found.push(below);
    }
    return found;
  }

  querySelector(selector) {
    if (!this.binding) return this.host.querySelector(selector);
    for (const element of this.elements) {
      if (element.matches(selector)) return element;
      const below = element.querySelector(selector);
      if (below) return below;
    }
    return null;
  }

  contains(node) {
    return this.host.contains(node);
  }

  // A redraw request bubbles from the page root, however old the handler that sends it.
  dispatchEvent(event) {
    return this.host.dispatchEvent(event);
  }
}
