"""The prologue's and the epilogue's pages: what each panel shows and what is said in it.

A page is a list of panels, shown top to bottom, one per step. A panel names its scenery, the
characters standing in it (where, facing which way, and where they walk in from), the props
and the words: `say` lines are speech balloons pointing at a speaker (by cast index), a
`caption` is the narrator's box in the panel's corner, and `shout` is a big word over it all.
Each text is (Korean, English).

Panel coordinates have (0, 0) at the panel's centre; a panel is PANEL_W x PANEL_H units and
the characters' feet rest at y = FLOOR.
"""

FLOOR = -300

# cast entry: (character, x, facing: 1 right / -1 left, walks in from dx, pose)
# prop entry: (picture key, x, y, scale)

PROLOGUE = [
    # 0: the museum-lab and its inventions
    [
        {"scene": "hill", "props": [("museum", 0, -200, 1.0)],
         "caption": ("언덕 위에 박사님의 발명 박물관이 있었어요.",
                     "On a hill stood the Professor's museum of inventions.")},
        {"scene": "lab", "cast": [("professor", -300, 1, -300, "talk")],
         "props": [("pedestal_light_bulb", 120, FLOOR, 1), ("pedestal_pendulum_clock", 300, FLOOR, 1),
                   ("pedestal_steam_engine", 470, FLOOR, 1)],
         "say": [(0, "세상의 위대한 발명품 스무 가지가 모두 여기 있단다!",
                  "All twenty of the world's great inventions, right here!")]},
        {"scene": "lab", "cast": [("quibo", 280, -1, 300, "happy"), ("professor", -320, 1, 0, "smile")],
         "say": [(0, "제가 하나하나 반짝반짝 닦을게요, 박사님!",
                  "I'll polish every one of them, Professor!")]},
    ],
    # 1: Pantryol sneaks in
    [
        {"scene": "night", "props": [("museum", 0, -200, 1.0), ("moon", 400, 190, 1)],
         "caption": ("그날 밤, 누군가 몰래 숨어들었어요...", "That night, someone crept in...")},
        {"scene": "lab_dark", "cast": [("pantryol", -250, 1, -400, "talk")],
         "props": [("pedestal_light_bulb", 150, FLOOR, 1), ("pedestal_pendulum_clock", 330, FLOOR, 1)],
         "say": [(0, "히히! 발명품이 잔뜩 있네...", "Hee hee! Inventions everywhere...")]},
        {"scene": "lab_dark", "cast": [("pantryol", 0, -1, 0, "sad")],
         "say": [(0, "왜 박사님만 발명가가 될 수 있는 거야?",
                  "Why does only the Professor get to be an inventor?")]},
    ],
    # 2: the fuse is lit
    [
        {"scene": "lab_dark", "cast": [("pantryol", -200, 1, 0, "talk")],
         "say": [(0, "나도 멋진 걸 보여 주지. 펑!", "I'll show them something big. KA-BOOM!")]},
        {"scene": "lab_dark", "props": [("spark", 60, 20, 2.0)],
         "caption": ("치지직... 치지직...", "Fizz... fizz...")},
        {"scene": "bedroom", "cast": [("quibo", 0, 1, 0, "talk")],
         "say": [(0, "무슨 냄새지? 뭔가 타고 있어요!", "What's that smell? Something's burning!")]},
    ],
    # 3: the blast scatters the inventions
    [
        {"scene": "boom", "props": [("blast", 0, 0, 2.0), ("smoke", -330, -150, 1.4),
                                     ("smoke", 330, -170, 1.2)],
         "shout": ("쾅!", "BOOM!")},
        {"scene": "sky", "props": [("flying_light_bulb", -300, 60, 1), ("flying_compass", 0, 140, 1),
                                   ("flying_telescope", 300, 40, 1)],
         "caption": ("발명품들이 하늘 높이 날아갔어요.", "The inventions flew high into the sky.")},
        {"scene": "lands", "props": [("lands", 0, -40, 1)],
         "caption": ("그리고 열 개의 나라로 흩어졌어요.", "And they scattered over ten lands.")},
    ],
    # 4: the Professor despairs
    [
        {"scene": "ruins", "cast": [("professor", 0, 1, 0, "talk")],
         "say": [(0, "내 발명품들이... 모두 사라졌어!", "My inventions... all gone!")]},
        {"scene": "ruins", "cast": [("pantryol", 300, 1, -500, "talk")],
         "say": [(0, "히히! 잡을 수 있으면 잡아 봐!", "Hee hee! Catch me if you can!")]},
        {"scene": "ruins", "cast": [("professor", -200, 1, 0, "sad")],
         "say": [(0, "평생 모은 것들이 바람에 흩어지다니...",
                  "A whole life's work, blown to the winds...")]},
    ],
    # 5: Quibo's promise
    [
        {"scene": "ruins", "cast": [("quibo", 260, -1, 300, "talk"), ("professor", -300, 1, 0, "sad")],
         "say": [(0, "울지 마세요, 박사님!", "Don't cry, Professor!")]},
        {"scene": "ruins", "cast": [("quibo", 0, 1, 0, "happy")],
         "say": [(0, "제가 하나도 빠짐없이 되찾아 올게요. 약속해요!",
                  "I'll bring every single one back. I promise!")]},
        {"scene": "ruins", "cast": [("professor", -200, 1, 0, "smile")],
         "say": [(0, "큐이보... 정말 고맙구나.", "Quibo... thank you.")]},
    ],
    # 6: Hangreen appears
    [
        {"scene": "hill", "props": [("leaf", 0, 100, 1.6)],
         "caption": ("그때 작은 나뭇잎 하나가 날아왔어요.", "Then a little leaf came floating in.")},
        {"scene": "hill", "cast": [("hangreen", 200, -1, 400, "talk"), ("quibo", -300, 1, 0, "talk")],
         "say": [(0, "안녕! 나는 나뭇잎 요정 한그린이야.", "Hello! I'm Hangreen, the leaf sprite.")]},
        {"scene": "hill", "cast": [("hangreen", 0, 1, 0, "happy")],
         "say": [(0, "열 개의 나라로 가는 길은 내가 알아. 내가 안내할게!",
                  "I know the way through all ten lands. I'll guide you!")]},
    ],
    # 7: the bulbs
    [
        {"scene": "lab", "cast": [("professor", -250, 1, 0, "talk"), ("quibo", 300, -1, 0, "talk")],
         "props": [("bulb", 0, -120, 1)],
         "say": [(0, "큐이보, 이 전구들을 가져가렴.", "Take these bulbs, Quibo.")]},
        {"scene": "lab", "props": [("bulb", -260, 0, 1.2), ("bulb", 0, 40, 1.2), ("bulb", 260, 0, 1.2)],
         "caption": ("전구 하나로 한 번 도전할 수 있어요. 시간이 지나면 다시 차올라요.",
                     "Each bulb powers one try, and they charge up again in time.")},
        {"scene": "lab", "cast": [("quibo", 0, 1, 0, "happy")],
         "say": [(0, "고맙습니다! 소중히 쓸게요.", "Thank you! I'll use them well.")]},
    ],
    # 8: off to the Invention Fields
    [
        {"scene": "fields", "cast": [("hangreen", 220, -1, 0, "talk")],
         "say": [(0, "첫 번째 목적지는 발명의 들판이야!", "First stop: the Invention Fields!")]},
        {"scene": "fields", "cast": [("quibo", -150, 1, -500, "happy"), ("hangreen", 250, 1, -500, "happy")],
         "say": [(0, "출발! 발명품들아, 기다려!", "Here we go! Wait for us, inventions!")]},
        {"scene": "road", "cast": [("quibo", 320, 1, -700, "happy")],
         "caption": ("이렇게 큐이보의 큰 모험이 시작되었어요.", "And so Quibo's great journey began.")},
    ],
]

EPILOGUE = [
    # 0: the last invention in Future City
    [
        {"scene": "city", "props": [("inv_computer", 0, -110, 2.2)],
         "caption": ("마지막 나라, 미래 도시.", "Future City, the very last land.")},
        {"scene": "city", "cast": [("quibo", -200, 1, 0, "happy")], "props": [("inv_computer", 250, FLOOR + 80, 1.2)],
         "say": [(0, "마지막 발명품, 컴퓨터를 되찾았어요!", "The last invention, the Computer! We got it back!")]},
        {"scene": "city", "cast": [("hangreen", 0, 1, 400, "happy")],
         "say": [(0, "스무 개 전부야, 큐이보! 해냈어!", "All twenty, Quibo! You did it!")]},
    ],
    # 1: Pantryol, beaten
    [
        {"scene": "city", "cast": [("pantryol", 200, -1, 500, "sad")],
         "say": [(0, "흥... 또 졌잖아.", "Hmph... You beat me again.")]},
        {"scene": "city", "cast": [("pantryol", 0, -1, 0, "sad")],
         "say": [(0, "가져가. 원래 박사님 거니까.", "Go on, take it. It's the Professor's anyway.")]},
        {"scene": "city", "cast": [("quibo", -250, 1, 0, "talk"), ("pantryol", 300, -1, 0, "sad")],
         "say": [(0, "판트리올, 왜 이런 일을 한 거야?", "Pantryol, why did you do all this?")]},
    ],
    # 2: the confession
    [
        {"scene": "city", "cast": [("pantryol", 0, -1, 0, "sad")],
         "say": [(0, "나... 나도 발명가가 되고 싶었을 뿐이야.", "I... I only wanted to be an inventor too.")]},
        {"scene": "city", "cast": [("pantryol", -150, 1, 0, "sad")],
         "say": [(0, "하지만 다들 폭죽인 나를 피하기만 했어.", "But everyone runs away from a firecracker.")]},
        {"scene": "city_dim", "cast": [("pantryol", 0, 1, 0, "sad")],
         "say": [(0, "정말 외로웠어...", "I was so lonely...")]},
    ],
    # 3: Quibo's invitation
    [
        {"scene": "city", "cast": [("quibo", -200, 1, -200, "happy")],
         "say": [(0, "그럼 우리랑 같이 집에 가자!", "Then come home with us!")]},
        {"scene": "city", "cast": [("hangreen", 0, -1, 0, "talk")],
         "say": [(0, "박사님도 너를 만나고 싶어 하실 거야.", "The Professor will want to meet you.")]},
        {"scene": "city", "cast": [("pantryol", 150, -1, 0, "talk")],
         "say": [(0, "정말? ...내가 그런 일을 했는데도?", "Really? ...Even after everything I did?")]},
    ],
    # 4: home again
    [
        {"scene": "road", "cast": [("quibo", -350, 1, -600, "happy"), ("hangreen", -100, 1, -600, "happy"),
                                  ("pantryol", 200, 1, -600, "talk")],
         "caption": ("모두 함께 집으로 돌아왔어요.", "Together, they all went home.")},
        {"scene": "hill", "cast": [("quibo", 0, 1, -300, "happy")], "props": [("museum_ruin", 260, -170, 0.8)],
         "say": [(0, "박사님! 저희 돌아왔어요!", "Professor! We're back!")]},
        {"scene": "hill", "cast": [("professor", -100, 1, 0, "talk")],
         "say": [(0, "큐이보! 그리고... 이 친구는 누구니?", "Quibo! And... who is this?")]},
    ],
    # 5: sorry
    [
        {"scene": "hill", "cast": [("pantryol", 100, -1, 0, "sad")],
         "say": [(0, "죄송해요, 박사님. 제가 박물관을 날려 버렸어요.",
                  "I'm sorry, Professor. I blew up your museum.")]},
        {"scene": "hill", "cast": [("professor", -150, 1, 0, "talk")],
         "say": [(0, "음... 진짜 발명가는 실수를 인정할 줄 알지.",
                  "Hmm... A real inventor owns up to his mistakes.")]},
        {"scene": "hill", "cast": [("professor", -280, 1, 0, "smile"), ("pantryol", 280, -1, 0, "talk")],
         "say": [(0, "용서하마.", "I forgive you.")]},
    ],
    # 6: rebuilding
    [
        {"scene": "hill", "props": [("museum_ruin", 0, -200, 1.0)],
         "caption": ("모두 힘을 모아 박물관을 다시 지었어요.", "Together they rebuilt the museum.")},
        {"scene": "lab", "cast": [("quibo", -150, 1, 0, "happy")], "props": [("pedestal_light_bulb", 250, FLOOR, 1)],
         "say": [(0, "이건 여기에 놓을게요!", "This one goes here!")]},
        {"scene": "lab", "cast": [("pantryol", 100, -1, 0, "talk")], "props": [("pedestal_pendulum_clock", -300, FLOOR, 1)],
         "say": [(0, "조심해, 깨지기 쉬워!", "Careful, it breaks easily!")]},
    ],
    # 7: all twenty inventions home
    [
        {"scene": "lab", "props": [("shelf", 0, -110, 1)],
         "caption": ("스무 가지 발명품이 모두 제자리로 돌아왔어요.", "All twenty inventions were home again.")},
        {"scene": "lab", "cast": [("professor", 0, 1, 0, "smile")],
         "say": [(0, "훌륭하구나! 전보다 더 멋지단다!", "Splendid! Finer than ever!")]},
        {"scene": "lab", "cast": [("hangreen", 0, 1, 0, "happy")],
         "say": [(0, "반짝반짝 빛나!", "It all shines!")]},
    ],
    # 8: the apprentice
    [
        {"scene": "lab", "cast": [("professor", -250, 1, 0, "talk"), ("pantryol", 300, -1, 0, "sad")],
         "say": [(0, "판트리올, 내 제자가 되어 보겠니?", "Pantryol, will you be my apprentice?")]},
        {"scene": "lab", "cast": [("pantryol", 0, -1, 0, "talk")],
         "say": [(0, "제가요? 발명가의 제자요?!", "Me? An inventor's apprentice?!")]},
        {"scene": "lab", "cast": [("pantryol", 0, 1, 0, "happy")],
         "say": [(0, "네! 열심히 할게요!", "Yes! I'll work really hard!")]},
    ],
    # 9: the celebration
    [
        {"scene": "party", "props": [("firework", -380, 30, 1.1), ("firework", 360, 120, 1),
                                     ("museum", 0, -150, 1.1)],
         "caption": ("그날 밤 큰 잔치가 열렸어요.", "That night there was a grand party.")},
        {"scene": "party", "cast": [("pantryol", 0, 1, 0, "happy")], "props": [("firework", 300, 150, 1)],
         "say": [(0, "이번엔 좋은 불꽃놀이야!", "Fireworks, the good kind this time!")]},
        {"scene": "party", "cast": [("quibo", -380, 1, 0, "happy"), ("hangreen", -130, 1, 0, "happy"),
                                   ("professor", 130, -1, 0, "smile"), ("pantryol", 380, -1, 0, "happy")],
         "say": [(0, "만세!", "Hooray!")]},
    ],
    # 10: the end
    [
        {"scene": "hill", "cast": [("quibo", -300, 1, 0, "happy"), ("hangreen", 300, -1, 0, "happy")],
         "say": [(0, "끝까지 함께해 줘서 고마워요!", "Thank you for coming along with us!")]},
        {"scene": "party", "shout": ("끝", "The End")},
    ],
]

CARTOONS = {"prologue": PROLOGUE, "epilogue": EPILOGUE}
