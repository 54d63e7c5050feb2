# tests of the self_removal block
