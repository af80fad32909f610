// Puts the collected regions of a redraw (core/regions.js) into the page, drawing anew only the
// regions whose own markup changed since they were drawn, and those the page changed since:
// a field typed into or a box ticked (the element's state is no longer what its markup says),
// or an element a timer or a handler wrote to. A region drawn anew takes its whole subtree
// with it. The root region is the page root itself; when it changes, everything is drawn.
//
// Owned by the page's render module; main thread only. It keeps, for each region on the page,
// its own markup as last drawn and its element.

import { SLOT_PATTERN, fullMarkup, sameValues } from '../core/regions.js';

const SLOTS = new RegExp(SLOT_PATTERN.source, 'g');

// The keys of the child regions a node's own markup places.
function placedKeys(node) {
  if (node.children.size === 0) return [];
  return [...node.own.matchAll(SLOTS)].map((match) => match[1]);
}

export class RegionPainter {
  constructor(host) {
    this.host = host;
    // key -> { own, bound, element, children: [keys] } for every region on the page.
    this.kept = new Map();
    this.dirty = new Set();
    this.wholeDirty = false;
    // Writes the page does outside a redraw (a timer's text, a handler disabling its button)
    // are read at the next redraw. The observer is off while a redraw draws and binds (`draw`
    // to `watch`): its own writes are no change, and watching a subtree being replaced would
    // cost the engine work for every node taken away.
    this.observer = new MutationObserver((records) => this.markRecords(records));
    this.watch();
    const touched = (event) => this.markElement(event.target);
    host.addEventListener('input', touched, true);
    host.addEventListener('change', touched, true);
  }

  watch() {
    this.observer.observe(this.host, {
      subtree: true,
      childList: true,
      attributes: true,
      characterData: true,
    });
  }

  // Everything is drawn at the next redraw.
  forget() {
    this.kept.clear();
    this.dirty.clear();
    this.wholeDirty = false;
  }

  // The region holding `target` is drawn at the next redraw. Text a live element writes
  // (`data-live`, a clock) is not part of any markup and marks nothing.
  markElement(target) {
    const element = target instanceof Element ? target : target?.parentElement;
    if (!element || !element.isConnected || element.closest('[data-live]')) return;
    const holder = element.closest('[data-region]');
    if (holder && this.host.contains(holder)) this.dirty.add(holder.getAttribute('data-region'));
    else this.wholeDirty = true;
  }

  markRecords(records) {
    for (const record of records) this.markElement(record.target);
  }

  // The writes not yet handed to the observer's callback.
  takeWrites() {
    this.markRecords(this.observer.takeRecords());
  }

  // The nodes to draw anew for the collected page `root`, outermost first; the root alone when
  // the whole page is drawn, none when nothing changed.
  changes(root) {
    this.takeWrites();
    if (this.wholeDirty || this.mustRedraw(root)) return [root];
    const out = [];
    this.visitChildren(root, out);
    return out;
  }

  mustRedraw(node) {
    const old = this.kept.get(node.key);
    return (
      !old ||
      !old.element.isConnected ||
      old.own !== node.own ||
      !sameValues(old.bound, node.bound) ||
      this.dirty.has(node.key)
    );
  }

  // Adds the changed regions below `node`, whose own markup is unchanged. A changed child whose
  // element is missing (taken away outside a redraw) is drawn with its parent: gives true then.
  visitChildren(node, out) {
    const mark = out.length;
    for (const key of placedKeys(node)) {
      const child = node.children.get(key);
      const old = this.kept.get(key);
      if (!child || !old || !old.element.isConnected) {
        out.length = mark;
        out.push(node);
        return;
      }
      if (this.mustRedraw(child)) out.push(child);
      else this.visitChildren(child, out);
    }
  }

  // Draws the nodes `changes` gave; gives the elements drawn (the host for the whole page), or
  // null when a region's markup was not one element and the whole page was drawn instead. The
  // caller binds what was drawn and then calls `watch`.
  draw(root, nodes) {
    this.takeWrites();
    this.observer.disconnect();
    let drawn = [];
    if (nodes.length === 1 && nodes[0] === root) {
      this.drawWhole(root);
      drawn = [this.host];
    } else {
      for (const node of nodes) {
        const element = this.replace(node);
        if (!element) {
          console.error(`region ${node.key}: its markup is not one element`);
          this.drawWhole(root);
          drawn = null;
          break;
        }
        drawn.push(element);
      }
    }
    this.dirty.clear();
    this.wholeDirty = false;
    return drawn;
  }

  // Draws one region anew by itself, leaving what the page changed elsewhere to the next redraw;
  // gives its new element, or null when it was left as it was.
  drawAlone(node) {
    const old = this.kept.get(node.key);
    if (!old || !old.element.isConnected || old.own === node.own) return null;
    this.takeWrites();
    this.observer.disconnect();
    try {
      return this.replace(node);
    } finally {
      this.watch();
    }
  }

  drawWhole(root) {
    this.kept.clear();
    this.host.innerHTML = fullMarkup(root);
    this.keep(root, this.host);
  }

  // Replaces the node's element in place, its markup read in the element's own context (a row
  // in its table); gives the new element, or null when the markup is not one element.
  replace(node) {
    const old = this.kept.get(node.key).element;
    const range = this.host.ownerDocument.createRange();
    range.selectNode(old);
    const fragment = range.createContextualFragment(fullMarkup(node));
    const fresh = fragment.firstElementChild;
    if (fragment.childElementCount !== 1 || fresh.getAttribute('data-region') !== node.key) {
      return null;
    }
    this.drop(node.key);
    old.replaceWith(fragment);
    this.keep(node, fresh);
    return fresh;
  }

  // Forgets a region and everything below it.
  drop(key) {
    const old = this.kept.get(key);
    if (!old) return;
    this.kept.delete(key);
    for (const child of old.children) this.drop(child);
  }

  // Keeps the node and its placed descendants with their elements, found below `element`.
  keep(node, element) {
    const found = new Map();
    if (node.children.size > 0) {
      for (const below of element.querySelectorAll('[data-region]')) {
        const key = below.getAttribute('data-region');
        if (!found.has(key)) found.set(key, below);
      }
    }
    const walk = (current, own) => {
      const keys = placedKeys(current).filter((key) => found.has(key));
      this.kept.set(current.key, {
        own: current.own,
        bound: current.bound,
        element: own,
        children: keys,
      });
      for (const key of keys) {
        const child = current.children.get(key);
        if (child) walk(child, found.get(key));
      }
    };
    walk(node, element);
  }
}
