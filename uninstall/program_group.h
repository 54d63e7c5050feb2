// Removes the product's Program Manager group "Ulvane" over DDE. Reports nothing.
#pragma once

void removeProgramGroup();
