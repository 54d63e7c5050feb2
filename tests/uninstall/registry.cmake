# tests of the registry block
