#include "pendrel10/dbrecreate/frmdbcreate.h"

namespace pendrel {

void installDbWizard() {}

} // namespace pendrel
