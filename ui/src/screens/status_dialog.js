// The status dialog opened from the header's status chip: sync state, issues and local backups.
// It arrives with the status flows; until then the chip opens nothing.

export function openStatusDialog(_actions) {}
