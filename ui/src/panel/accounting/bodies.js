// Each accounting sub-section's body, by its key: a function of the panel that draws the body
// under the section's chips. The section frame draws the loading state for a key without one.
// Each sub-section's module adds its entry here.

import { renderSuppliersBody } from './suppliers.js';
import { renderPurchasesBody } from './purchases.js';
import { renderPricingBody } from './pricing.js';
import { renderDrawerOverviewBody } from './drawer_overview.js';
import { renderActivityBody } from './activity.js';
import { renderPayrollBody } from './payroll.js';

export const ACC_BODIES = {
  suppliers: renderSuppliersBody,
  purchases: renderPurchasesBody,
  pricing: renderPricingBody,
  cash: renderDrawerOverviewBody,
  activity: renderActivityBody,
  payroll: renderPayrollBody,
};
