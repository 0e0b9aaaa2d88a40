// The headless back end.
#pragma once
