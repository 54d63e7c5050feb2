# tests of the flow block
