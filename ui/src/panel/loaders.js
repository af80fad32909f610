// The loaders that fill the panel's lists. Online each asks the server; offline each takes the
// register's own data (offline.js) or keeps what it held. A failed load keeps the previous list;
// where the panel reports it, a lost connection begins an outage (outage.js) and any other
// failure is shown with `fail`.

export const loaderMethods = {
  async loadMenu() {
    if (!this.online) return this.loadMenuLocal();
    try {
      this.menu = await this.fetchMenu();
      this.serverAnswered();
    } catch (error) {
      this.loadFailed(error);
    }
    if (this.bootstrap?.flags?.show_menu_management !== true) return undefined;
    try {
      this.manageMenu = await this.fetchManageMenu();
      this.serverAnswered();
    } catch (error) {
      this.loadFailed(error);
    }
    return undefined;
  },
};
