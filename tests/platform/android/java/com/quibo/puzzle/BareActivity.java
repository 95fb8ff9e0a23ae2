package com.quibo.puzzle;

// A host activity without any of the bridge's methods.
public class BareActivity {
    public static int network = 5;
}
