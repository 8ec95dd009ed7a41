// The viewer screens' load chain: every step of a scene load at its place, registered in this one
// list and handed to the screen's load driver.
#pragma once

namespace orvana {

class LoadAssetsFromPersistenceFile;
struct ViewerScreen;

// Builds the chain from the driver's references and hands it over. Composed last: the steps take
// the objects and hooks that the rest of the screen set on the driver.
void ComposeLoadChain(LoadAssetsFromPersistenceFile& loader, const ViewerScreen& screen);

}  // namespace orvana
