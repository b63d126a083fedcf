// Anchor for the test programs' precompiled header.
