// The test server's one set of orders, as the real server has it: the orders registers create
// and change by pushes (ServerDomain) are the same orders the management panel lists and changes
// (PanelModel's "orders"). An order a register created shows in the panel's open orders with its
// lines, status and settlement; a change the panel makes to it (its lines, a discount, its status,
// its settlement, its removal) is a new version of the order that the next pull brings to every
// register. Orders the panel itself records stay the panel's own (no register holds them).
// The two stores are brought together around each relayed panel request: the registers' newer
// versions into the panel's records before it is answered, the panel's changes into the domain
// after it.
// Ownership: SharedOrders keeps only which version of each order the panel last took; the
// stores are its caller's. Thread contract: none of its own; its owner (TestServer) guards every
// call with the mutex that guards both stores.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "panel_model.h"
#include "server_domain.h"

namespace zelkor::test_support {

class SharedOrders {
 public:
  // Every domain order the panel has not taken at its current version becomes (or replaces the
  // lines, status, settlement and total of) the panel record with its client_uuid; the record's
  // id is the domain order's id.
  void to_panel(const ServerDomain& domain, PanelModel& panel);
  // Every panel record of a domain order whose lines, total, status or settlement differ from the
  // domain's is written to the domain as the order's next version (put_order: it enters the
  // change log).
  void to_domain(ServerDomain& domain, PanelModel& panel);
  // The panel's records started anew: every domain order goes to them again.
  void forget() { taken_.clear(); }

 private:
  std::map<std::string, std::int64_t> taken_;  // client_uuid to the version the panel holds
};

}  // namespace zelkor::test_support
