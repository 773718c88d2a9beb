#pragma once

namespace pendrel {

// Gives menu line 2 its window.
void installDbWizard();

} // namespace pendrel
