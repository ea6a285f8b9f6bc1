// The sheets and windows that this program builds into its main window.
#pragma once

class SheetHost;

// Builds every sheet on its page of the host; each registers its own openers and hooks.
void BuildSheets(SheetHost &host);
