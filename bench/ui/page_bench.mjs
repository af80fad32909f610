// What the render bench does inside the page, the same in Chromium (through the browser test
// harness) and in the real WebKitGTK window (through the window runner's flow). `inPage` is sent
// to the page as its source text and called there with one plain object of arguments, so it uses
// nothing from this module's scope: every helper it needs is written inside it.
//
// Its operations:
//   ready         waits for the first screen (the sign-in card) to be drawn
//   signIn        the cashier signs in and the panel's lists load; the panel's refresh timers are
//                 then stopped, so the server's own lists never replace the ones a scene puts in
//   orders        the open orders tab with `count` orders
//   entry         the order form with a menu of `items` items and three lines in the cart
//   accounting    the accounting section's `sub` page, loaded from the server
//   local         the local tabs (the panel description taken away)
//   render        the whole page drawn by `renderApp` against assigning its own output markup to a
//                 detached element; and both to the frame (with the layout each leaves), the
//                 markup then assigned to the page root itself
//   action        what the cashier does (`name`, below) against assigning the markup it leaves
//   cards         the markup of each order card on the page
//   expenses      the expenses tab with its form
//   discountDialog  the open orders tab with three orders and the first one's discount dialog
//                 open, its value field empty; `closeDialog` closes it again
//   localExpense  the local tabs (the panel description taken away) on the expense tab
//   typing        `keys` typed into the field at `field`, in `rounds` rounds from an empty field,
//                 through the X server as the keyboard gives them (the window only): each key
//                 from its hand-over to the frame that shows it, one key at a time; the row's
//                 first key apart too (the first row's is the run's first key)
// A timed figure is a median; "render" and "action" time each round's redraw and its own markup's
// assignment one after the other and give the median of the per-round ratios too.
//
// The actions, each timed from the cashier's action to the end of the synchronous redraw it
// causes (when the panel asks for a redraw after a promise, to the end of that redraw):
//   cart-inc      "+" on the cart's first line
//   toast         a toast shown
//   orders-tick   one turn of the orders refresh whose answer did not change
//   menu-tick     one menu refresh whose answer did not change
//   dialog        the first order card's discount dialog opened (closed again untimed)
//   search        `typed` arriving in the order form's product search, emptied untimed before
//                 each round
//   tab           the panel's tab `tab` pressed while the tab `from` is shown (shown again
//                 untimed before each round)
//   end           the page's scroll set to its end, as the scroll bar dragged to the bottom of the
//                 open orders, timed until the last order's card is shown (frames included)
// For a refresh, the server's answer is handed over already parsed, as a copy of what the panel
// holds at the start of the round (the page's own poll may have reloaded a list meanwhile), so
// that only the page's own work is timed and the answer never differs from what is shown.
// `layout` is the style and layout the engine still owes before it can paint the redrawn page,
// forced and timed right after the action's end (a redraw that reads positions, as restoring the
// scroll does, has paid part of it already).
export async function inPage(args) {
  const m = await import(args.bundle);
  const now = () => performance.now();
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length === 0 ? 0 : sorted[Math.floor(sorted.length / 2)];
  };
  const panel = () => m.currentPanel();
  const bytesOf = (markup) => new TextEncoder().encode(markup).length;
  const root = m.pageRoot;

  function stopPanelTimers() {
    const p = panel();
    if (!p) return;
    p.orders.stopAutoRefresh();
    p.menu.stopRefresh();
  }

  function openOrders(count) {
    const statuses = ['pending', 'confirmed', 'preparing', 'ready', 'awaiting_settlement'];
    return Array.from({ length: count }, (_, i) => ({
      id: 10000 + i,
      status: statuses[i % statuses.length],
      date_label: '12:' + String(i % 60).padStart(2, '0'),
      customer_phone: '0912' + String(1000000 + i),
      table_number: String(1 + (i % 20)),
      source: i % 7 === 0 ? 'showcase_qr' : 'staff',
      distance_m: i % 14 === 0 ? 120 + i : undefined,
      pager_number: i % 3 === 0 ? 1 + (i % 99) : null,
      stations: {
        bar: { id: 1, started: i % 2, done: 0 },
        kitchen: { id: 2, started: 1, done: i % 2 },
      },
      items: args.orderLines.map((line, n) => ({
        ...line,
        sent: n === 1 ? i % 4 !== 0 : true,
        ...(n === 0 ? { prepared: i % 2 === 0 } : {}),
      })),
      item_discounts: i % 5 === 0 ? [{ item_index: 1, amount: 5000 }] : [],
      discount: i % 6 === 0 ? { type: 'percent', value: 10 } : null,
      subtotal_amount: 246000,
      service_fee_percent: 10,
      service_fee_amount: 24600,
      tax_percent: 9,
      tax_amount: 24354,
      total_price: 294954,
    }));
  }

  function menuItems(count) {
    const categories = args.categories;
    return Array.from({ length: count }, (_, i) => ({
      id: 20000 + i,
      name: args.itemName + i,
      price: 10000 + (i % 50) * 1000,
      category: categories[i % categories.length],
      subcategory: args.groupName + (i % 8),
      unit: '',
      is_active: true,
      available: true,
    }));
  }

  // A refresh's answer as it arrives: a copy of what the panel holds, parsed beforehand. Two
  // copies take turns, so that the list the panel holds is never the one it is handed.
  function sameAnswer(list) {
    const text = JSON.stringify(list);
    const copies = [JSON.parse(text), JSON.parse(text)];
    let turn = 0;
    return async () => {
      turn = 1 - turn;
      return copies[turn];
    };
  }

  // Stand-ins for the panel's requests while an action runs; taken away again by `restore`.
  // Stands in for some of a feature's requests; gives what puts them back.
  function standIn(feature, methods) {
    const own = feature.requests;
    feature.requests = { ...own, ...methods };
    return () => {
      feature.requests = own;
    };
  }

  function action(name) {
    const p = panel();
    const click = (selector) => {
      const target = root.querySelector(selector);
      if (!target) throw new Error('nothing to press at ' + selector);
      target.click();
    };
    switch (name) {
      case 'cart-inc':
        return { act: () => click('[data-cart-inc="0"]') };
      // The toast shown before is taken away first, untimed: the same toast again draws nothing.
      case 'toast':
        return {
          act: () => m.showToast(args.toastText),
          prepare: () => {
            m.uiState.toast = null;
            m.renderApp();
          },
        };
      case 'orders-tick': {
        let answer = null;
        const restore = standIn(p.orders, {
          fetchOrders: () => answer(),
          fetchOrderAlert: async () => ({ has_new: false }),
        });
        return {
          act: () => p.orders.refreshTick(),
          prepare: () => (answer = sameAnswer(p.orders.pending)),
          restore,
        };
      }
      case 'menu-tick': {
        let menu = null;
        let manage = null;
        const restore = standIn(p.menu, {
          fetchMenu: () => menu(),
          fetchManageMenu: () => manage(),
        });
        const prepare = () => {
          menu = sameAnswer(p.menu.items);
          manage = sameAnswer(p.menu.manageItems);
        };
        return { act: () => p.menu.refreshTick(), prepare, restore };
      }
      case 'dialog':
        return {
          act: () => click('[data-order-card] [data-discount]'),
          after: () => {
            p.closeModal();
            m.renderApp();
          },
        };
      // The product search emptied first, untimed; then `typed` arrives in it as one input.
      case 'search':
        return {
          act: () => {
            const field = root.querySelector('#panel-menu-search');
            if (!field) throw new Error('no product search on the page');
            field.value = args.typed;
            field.dispatchEvent(new Event('input', { bubbles: true }));
          },
          prepare: () => {
            p.menu.search = '';
            m.renderApp();
          },
        };
      // The scroll bar dragged to the end of the open orders, timed until the last order's card
      // is drawn and shown whole. The list starts at its first page, scrolled to the top.
      case 'end':
        return {
          act: async () => {
            const scroller = document.scrollingElement;
            scroller.scrollTop = scroller.scrollHeight;
            const key = String(p.orders.pending.at(-1).id);
            const bound = now() + 10000;
            for (;;) {
              const card = root.querySelector(`.panel-view [data-order-card="${key}"]`);
              const box = card?.getBoundingClientRect();
              if (box && box.top >= 0 && box.bottom <= innerHeight + 1) return;
              if (now() > bound) throw new Error('the last order was not shown after the drag');
              await new Promise((resolve) => requestAnimationFrame(resolve));
            }
          },
          whole: true,
          prepare: () => {
            p.pages.reset();
            p.view = 'orders';
            m.renderApp();
            window.scrollTo(0, 0);
          },
        };
      case 'tab':
        return {
          act: () => click(`.panel-tabs [data-view="${args.tab}"]`),
          prepare: () => {
            p.view = args.from;
            m.renderApp();
          },
        };
      default:
        throw new Error('no action ' + name);
    }
  }

  // The promise callbacks queued so far, and those they queue in turn, have run. No timer or
  // other task of the page runs meanwhile, so nothing but the action can draw.
  async function settle() {
    for (let i = 0; i < 100; i += 1) await null;
  }

  // One action, timed to the end of the redraw it causes (or to its own end when it draws
  // nothing). A redraw replaces some of the page's regions; the observer's callback runs right
  // after the synchronous redraw has ended.
  // `whole`: the action's own end is what is timed (it waits for what it draws to be shown).
  async function timeOnce(act, whole = false) {
    let drewAt = null;
    const observer = new MutationObserver(() => {
      if (drewAt === null) drewAt = now();
    });
    observer.observe(root, { childList: true, subtree: true });
    const start = now();
    await act();
    const settled = now();
    // A redraw the panel asks for once a promise has settled comes within the promise callbacks.
    await settle();
    observer.disconnect();
    const end = whole ? settled : (drewAt ?? settled);
    const layoutStart = now();
    void root.offsetHeight;
    return { ms: end - start, layout: now() - layoutStart, drew: drewAt !== null };
  }

  async function timeAction(name) {
    const maxRounds = args.rounds;
    const { act, after, prepare, restore, whole = false } = action(name);
    const detached = document.createElement('div');
    try {
      prepare?.();
      void root.offsetHeight;
      // One unmeasured turn; its time sets how many rounds fit the budget, and how many actions
      // one timing spans when a turn draws nothing and is short for the page's coarse timer.
      const first = await timeOnce(act, whole);
      if (after) after();
      const rounds = Math.max(
        args.minRounds,
        Math.min(maxRounds, Math.floor(args.budgetMs / Math.max(first.ms, 0.01))),
      );
      const batch = !first.drew && first.ms < 2 ? 20 : 1;
      const times = [];
      const layouts = [];
      const assigns = [];
      const ratios = [];
      let drew = 0;
      let bytes = 0;
      for (let i = 0; i < rounds; i += 1) {
        let ms = 0;
        let layout = 0;
        prepare?.();
        // What the preparation drew is laid out before the action, as a frame would.
        void root.offsetHeight;
        if (batch === 1) {
          const one = await timeOnce(act, whole);
          ms = one.ms;
          layout = one.layout;
          if (one.drew) drew += 1;
        } else {
          const start = now();
          for (let j = 0; j < batch; j += 1) await act();
          ms = (now() - start) / batch;
        }
        const markup = root.innerHTML;
        bytes = bytesOf(markup);
        const start = now();
        detached.innerHTML = markup;
        const assign = now() - start;
        if (after) after();
        await pause(0);
        times.push(ms);
        layouts.push(layout);
        assigns.push(assign);
        if (assign > 0) ratios.push(ms / assign);
      }
      return {
        measured: median(times),
        layout: median(layouts),
        assign: median(assigns),
        ratio: ratios.length > 0 ? median(ratios) : null,
        bytes,
        drew: batch === 1 ? `${drew}/${rounds}` : `0/${rounds * batch}`,
        rounds,
      };
    } finally {
      if (restore) restore();
      m.renderApp();
    }
  }

  // The whole page drawn (every region anew, as at the sign-in), into a root whose previous
  // markup was taken away and laid out beforehand, untimed: the same work as assigning the
  // markup to a detached element, plus what the page does around it (the binding, the icons,
  // the focus given back). Taking away the old markup is the previous screen's cost, and back to
  // back a redraw would also pay its predecessor's layout.
  //
  // Each round also times both to the frame: the redraw and the layout the engine then owes,
  // against the same markup assigned to the page root and laid out. That pair shows what the
  // cashier waits for before the page can be painted, whatever part of the layout a redraw pays
  // early (giving a field the focus lays the page out).
  async function timeRender() {
    const { rounds, batch } = args;
    const detached = document.createElement('div');
    const renders = [];
    const layouts = [];
    const assigns = [];
    const ratios = [];
    const frameRatios = [];
    let bytes = 0;
    const emptied = () => {
      root.replaceChildren();
      void root.offsetHeight;
    };
    for (let i = 0; i < rounds; i += 1) {
      const markup = root.innerHTML;
      let live = 0;
      for (let j = 0; j < batch; j += 1) {
        emptied();
        const start = now();
        root.innerHTML = markup;
        void root.offsetHeight;
        live += now() - start;
      }
      let render = 0;
      let layout = 0;
      for (let j = 0; j < batch; j += 1) {
        emptied();
        const start = now();
        m.renderApp({ whole: true });
        const drawn = now();
        void root.offsetHeight;
        render += drawn - start;
        layout += now() - drawn;
      }
      bytes = bytesOf(markup);
      const start = now();
      for (let j = 0; j < batch; j += 1) detached.innerHTML = markup;
      const assign = (now() - start) / batch;
      renders.push(render / batch);
      layouts.push(layout / batch);
      assigns.push(assign);
      if (assign > 0) ratios.push(render / batch / assign);
      if (live > 0) frameRatios.push((render + layout) / live);
    }
    return {
      measured: median(renders),
      layout: median(layouts),
      assign: median(assigns),
      ratio: ratios.length > 0 ? median(ratios) : null,
      frameRatio: frameRatios.length > 0 ? median(frameRatios) : null,
      bytes,
      rounds,
    };
  }

  // The frame that shows what the key typed: the task after that frame's own callbacks, once
  // it has been drawn.
  function frameAfterInput(field) {
    return new Promise((resolve, reject) => {
      const bound = setTimeout(() => reject(new Error('the key never reached the field')), 10000);
      field.addEventListener(
        'input',
        () =>
          requestAnimationFrame(() =>
            setTimeout(() => {
              clearTimeout(bound);
              resolve(now());
            }, 0),
          ),
        { once: true },
      );
    });
  }

  // Each key handed to the X server (`desktop`, the window runner's) and timed to the frame that
  // shows it; the next key goes once that frame is drawn and the page is idle again, so no key
  // waits for another. Each round starts from an empty field, emptied untimed.
  async function timeTyping() {
    const field = root.querySelector(args.field);
    if (!field) throw new Error('no field at ' + args.field);
    const times = [];
    for (let round = 0; round < args.rounds; round += 1) {
      field.value = '';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.focus();
      await pause(300);
      for (const key of args.keys) {
        const shown = frameAfterInput(field);
        const start = now();
        // eslint-disable-next-line no-undef -- the window runner's, in the flow's scope
        await desktop.hands([{ key, after: 0 }]);
        times.push((await shown) - start);
        await pause(100);
      }
    }
    const sorted = [...times].sort((a, b) => a - b);
    return {
      measured: median(times),
      p90: sorted[Math.floor(sorted.length * 0.9)],
      max: sorted.at(-1),
      first: times[0],
      typed: field.value,
      rounds: times.length,
    };
  }

  async function waitFor(selector) {
    const end = Date.now() + 30000;
    while (!document.querySelector(selector)) {
      if (Date.now() > end) throw new Error('timed out waiting for ' + selector);
      await pause(50);
    }
  }

  switch (args.op) {
    case 'ready':
      await waitFor('main.content .card');
      return true;
    case 'signIn':
      await m.commands.login(args.login);
      await m.startApp();
      await waitFor('#open-status');
      stopPanelTimers();
      return true;
    case 'orders': {
      stopPanelTimers();
      const p = panel();
      p.orders.pending = openOrders(args.count);
      p.view = 'orders';
      m.renderApp();
      return root.querySelectorAll('[data-order-card]').length;
    }
    case 'entry': {
      stopPanelTimers();
      const p = panel();
      p.menu.items = menuItems(args.items);
      p.orders.pending = p.orders.pending.slice(0, 10);
      p.order.cart = p.menu.items.slice(0, 3).map((item) => ({
        name: item.name,
        price: item.price,
        qty: 1,
        unit: '',
      }));
      p.view = 'order';
      m.renderApp();
      return root.querySelectorAll('[data-add]').length;
    }
    case 'accounting': {
      const p = panel();
      p.view = 'accounting';
      p.accounting.sub = args.sub;
      await p.accounting.load(args.sub);
      m.renderApp();
      return true;
    }
    case 'local':
      m.uiState.panel = null;
      m.renderApp();
      return true;
    case 'expenses': {
      const p = panel();
      p.view = 'expenses';
      m.renderApp();
      await waitFor('#panel-expense-form');
      return true;
    }
    case 'discountDialog': {
      stopPanelTimers();
      const p = panel();
      p.orders.pending = openOrders(3);
      p.view = 'orders';
      m.renderApp();
      root.querySelector('[data-order-card] [data-discount]').click();
      await waitFor('#panel-discount-value');
      return true;
    }
    case 'closeDialog':
      panel().closeModal();
      m.renderApp();
      return true;
    case 'localExpense':
      m.uiState.panel = null;
      m.uiState.view = 'expense';
      m.renderApp();
      await waitFor('#expense-amount');
      return true;
    case 'typing':
      return timeTyping();
    case 'render':
      return timeRender();
    case 'action':
      return timeAction(args.name);
    case 'cards': {
      const sizes = [...root.querySelectorAll('[data-order-card]')].map((card) =>
        bytesOf(card.outerHTML),
      );
      return {
        count: sizes.length,
        median: median(sizes),
        min: Math.min(...sizes),
        max: Math.max(...sizes),
      };
    }
    default:
      throw new Error('no operation ' + args.op);
  }
}
