# Wine tests of UlvaneWinservice.
