// The state that the main window's sheets share.
// It lives for the whole run; the main window's creation starts it afresh.
#include "app/MainState.h"

MainState &State()
{
    static MainState state;
    return state;
}
