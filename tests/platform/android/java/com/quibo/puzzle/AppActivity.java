package com.quibo.puzzle;

// Stands in for the phone's host activity: records what the native bridge asks of it.
public class AppActivity {
    public static int network = 3;
    public static int drawCount = 0;
    public static int hideCount = 0;
    public static String title = "";
    public static String message = "";

    public static int isInternetConnection() { return network; }
    public static void drawActivity() { drawCount++; }
    public static void hideActivity() { hideCount++; }
    public static void drawExitPopup(String t, String m) {
        title = t;
        message = m;
    }
}
