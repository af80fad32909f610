// Each accounting sub-section's body, by its key: a function of the panel that draws the body
// under the section's chips. The section frame draws the loading state for a key without one.
// Each sub-section's module adds its entry here.

import { renderInventoryBody } from './inventory.js';
import { renderWasteBody } from './waste.js';

export const ACC_BODIES = {
  inventory: renderInventoryBody,
  waste: renderWasteBody,
};
