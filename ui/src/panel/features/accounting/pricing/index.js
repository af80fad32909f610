// The accounting section's recipe pricing: per menu item its recipe of stock items in grams and
// its pricing mode, and the recipe dialog's draft, which outlives its dialog (a refused save
// keeps it; each opening makes a fresh one). Automatic pricing may be chosen by anyone who may
// edit recipes, manual pricing only by those who may also set prices.

import * as T from '../../../../core/texts/accounting_purchases.js';
import { AccountingSection } from '../section.js';
import { number } from '../shared.js';
import { submitDialog } from '../saving.js';
import { pricingBody, pricingRequests } from './requests.js';
import { renderPricingBody } from './view.js';
import { pricingDialog } from './dialog.js';
import { bindPricing } from './wiring.js';
import { recipeDraft, recipeIngredients } from './recipe.js';
import { isRecord, listOf } from '../../../../core/values.js';
import { declareDraft, restartDraft } from '../../../../app/drafts.js';
import { takeNewerCopy, valuesCopy } from '../../../shared/newer_copy.js';

// The recipe dialog's draft (recipe.js): the menu item, its pricing mode, the profit as typed
// and the rows of stock item and grams.
// A menu item's recipe in the terms of its save's body.
function recipeBody(item) {
  const draft = recipeDraft(item);
  return pricingBody({
    menuItemId: draft.itemId,
    autoPrice: draft.autoPrice === true,
    profitPercent: draft.profit,
    ingredients: recipeIngredients(draft),
  });
}

declareDraft('accRecipe', { itemId: 0, autoPrice: null, profit: '', rows: [] });

export class PricingSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'pricing');
    this.requests = pricingRequests;
    this.draft = null;
    this.dialogs = [{ key: 'acc-pricing', draft: (section) => section.draft, draw: pricingDialog }];
  }

  fetch() {
    return this.requests.fetchPricing();
  }

  // The menu items of the answer.
  items() {
    return isRecord(this.answer) ? listOf(this.answer.items).filter(isRecord) : [];
  }

  // The recipe dialog of the menu item `id`.
  open(id) {
    if (!this.accounting.can('recipeManage')) return;
    const item = this.items().find((entry) => number(entry.id) === number(id));
    if (!item) return;
    this.draft = restartDraft('accRecipe', recipeDraft(item));
    this.opened = valuesCopy(this.draft);
    // The recipe as the dialog took it in: its save is based on it.
    this.seen = recipeBody(item);
    this.panel.modal = 'acc-pricing';
    this.panel.rerender();
  }

  // The mode buttons: manual pricing is chosen only with pricingManage.
  setMode(auto) {
    const draft = this.draft;
    if (!isRecord(draft) || (!auto && !this.accounting.can('pricingManage'))) return;
    draft.autoPrice = auto === true;
    this.panel.rerender();
  }

  async save() {
    const draft = this.draft;
    if (!this.accounting.can('recipeManage') || !isRecord(draft)) return false;
    const ingredients = recipeIngredients(draft);
    return submitDialog(
      this.accounting,
      (write) =>
        this.requests.postPricingSave(
          {
            menuItemId: draft.itemId,
            autoPrice: draft.autoPrice === true,
            profitPercent: draft.profit,
            ingredients,
          },
          write,
        ),
      T.PRICING_SAVED,
      this.key,
      { draft, basis: this.basis(number(draft.itemId)) },
    );
  }

  // A save's basis: the recipe as the dialog took it in, read again. Stopped by a change of a
  // field she changed too, the dialog takes the newer copy beside what she typed
  // (shared/newer_copy.js).
  basis(id) {
    if (number(this.seen?.menu_item_id) !== id) return undefined;
    let fresh = null;
    return {
      seen: this.seen,
      read: async () => {
        const answer = await this.requests.fetchPricing();
        const now = listOf(answer?.items).find((entry) => number(entry?.id) === id);
        fresh = isRecord(now) ? now : null;
        return fresh ? recipeBody(fresh) : null;
      },
      moved: () => {
        if (fresh && isRecord(this.draft) && number(this.draft.itemId) === id) {
          this.opened = takeNewerCopy(this.draft, this.opened, recipeDraft(fresh));
          this.seen = recipeBody(fresh);
        }
        return this.accounting.reload(this.key);
      },
    };
  }

  body() {
    return renderPricingBody(this);
  }

  bind(root) {
    bindPricing(this, root);
  }
}
