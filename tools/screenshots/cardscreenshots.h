#pragma once

// The pages of the product card (cardscreenshots.cpp).
void cardScreenshots();
