# tests of the data block
