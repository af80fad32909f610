// The work session: the attendance bar's state, heartbeat and idle countdown.

// Methods the attendance adds to the controller.
export const attendanceMethods = {};
