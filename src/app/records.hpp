#pragma once

// Every record that crosses the bridge, each concern's beside its operations. Lists that an
// operation may leave unstarted are optional: no list is written as null, an empty one as [].

#include "app/catalogue/catalogue_records.hpp"
#include "app/clients/client_records.hpp"
#include "app/reports/report_records.hpp"
#include "app/sales/sale_records.hpp"
