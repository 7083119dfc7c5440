// The texts that an error message is put together with, beside those of the catalogue.
#pragma once

#define IDS_MESSAGE_MISSING 48327
#define IDS_WARNING_PREFIX 48328
