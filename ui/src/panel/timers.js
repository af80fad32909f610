// The panel's refresh timers and the new-order alert.

// Methods the timers add to the controller.
export const timerMethods = {};
