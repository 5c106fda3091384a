// A source file of the listing check's fixture.
